/*
 * Registers a copy of SQLite's default VFS whose xOpen wraps each file in a small header in front
 * of the real one. SQLite then calls the table from Methods(), whose entries either refuse with an
 * error code or forward to the real file. Those entries receive only a file pointer, so they find
 * the full flag through the static Current(), which means one object at a time. Create it before
 * the code under test opens its databases and destroy it after they are closed, as connections
 * keep a pointer to vfs_.
 */
#pragma once

// A disk that can be made full: an SQLite file layer over the default one, made the default
// while it lives. While full, every write, truncation, sync and growth of the shared index fails
// as a full disk fails; reads go on. Every database opened meanwhile by the code under test
// goes through it.
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace test_support {

class FullDiskVfs {
 public:
  FullDiskVfs() {
    base_ = sqlite3_vfs_find(nullptr);
    // The copy keeps the default layer's other entries, so deleting a file or checking that it
    // exists still works while full.
    vfs_ = *base_;
    vfs_.zName = "full-disk";
    // SQLite allocates this many bytes per open file, enough for the header and the real file
    // behind it: a 16-byte header and a 120-byte real file take 136.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    sqlite3_vfs_register(&vfs_, 1);
    Current() = this;
  }
  ~FullDiskVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // Unregistering alone would leave the choice of default to SQLite; this puts the earlier
    // default back.
    sqlite3_vfs_register(base_, 1);
    Current() = nullptr;
  }
  // SQLite holds the address of vfs_, and pAppData points back at this object, so it must stay
  // where it was built.
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  void SetFull(bool full) { full_ = full; }
  bool Full() const { return full_; }

 private:
  struct File {
    // Must stay the first member: SQLite's file pointer is cast to File and back.
    sqlite3_file base;
    sqlite3_file* real;  // the default layer's file, right after this header
  };

  static FullDiskVfs*& Current() {
    static FullDiskVfs* current = nullptr;
    return current;
  }
  static bool IsFull() { return Current() && Current()->full_; }
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    auto* self = static_cast<FullDiskVfs*>(vfs->pAppData);
    File* shim = reinterpret_cast<File*>(file);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    const int rc = self->base_->xOpen(self->base_, name, shim->real, flags, outFlags);
    // SQLite calls xClose after a failed open if pMethods is set, so a null from the real layer
    // has to stay null here.
    shim->base.pMethods = shim->real->pMethods ? &Methods() : nullptr;
    return rc;
  }

  static const sqlite3_io_methods& Methods() {
    static const sqlite3_io_methods methods = [] {
      sqlite3_io_methods m{};
      // SQLite uses the shared-memory entries, which WAL needs, from version 2 and xFetch and
      // xUnfetch from version 3.
      m.iVersion = 3;
      m.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
      m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), p, n, at);
      };
      m.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        if (IsFull()) return SQLITE_FULL;
        return Real(f)->pMethods->xWrite(Real(f), p, n, at);
      };
      m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        if (IsFull()) return SQLITE_FULL;
        return Real(f)->pMethods->xTruncate(Real(f), size);
      };
      m.xSync = [](sqlite3_file* f, int flags) {
        // A failed sync reports an I/O error, not SQLITE_FULL, so callers meet two different codes
        // while the disk is full.
        if (IsFull()) return SQLITE_IOERR_FSYNC;
        return Real(f)->pMethods->xSync(Real(f), flags);
      };
      m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
      };
      m.xLock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); };
      m.xUnlock = [](sqlite3_file* f, int level) {
        return Real(f)->pMethods->xUnlock(Real(f), level);
      };
      m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
      };
      m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
      };
      m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
      m.xDeviceCharacteristics = [](sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
      };
      m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        // Refused whatever `extend` says, so mapping a region that already exists fails too while
        // full.
        if (IsFull()) return SQLITE_FULL;
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
      };
      m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
      };
      m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
      m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
        return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
      };
      m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), at, n, out);
      };
      m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), at, p);
      };
      return m;
    }();
    return methods;
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  std::atomic<bool> full_{false};
};

}  // namespace test_support
