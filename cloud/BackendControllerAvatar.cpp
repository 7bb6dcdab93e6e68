// The avatar picture as a stored file of the back-end: the upload of the player's own and the
// download of any player's, one transfer at a time.

#include <string>
#include <vector>

#include "cloud/BackendController.h"
#include "core/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/storage/Image.h"
#include "engine/storage/PngCodec.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/backend/BackendService.h"
#include "services/HostedServices.h"

namespace {

// The size a downloaded avatar is made at; the picture's own size replaces it.
constexpr int kAvatarSide = 171;

// Counts one request of a transfer from its start to its answer.
struct FileRequest {
  // Looked up again in Done, since the controller may be gone by the time an answer arrives.
  engine::Ref<BackendController> owner;
  // Only this constructor raises the count. The copies that the success and failure callbacks
  // capture leave it alone, so one request counts once however many lambdas hold it.
  explicit FileRequest(BackendController* controller) : owner(controller) {
    ++controller->GlobalFileLock;
  }
  // Const because the lambdas that hold a copy are not mutable. Each callback calls it first,
  // before it can start a further request; the test above zero keeps the count from going
  // negative.
  void Done() const {
    if (BackendController* c = owner.get(); c && c->GlobalFileLock > 0) --c->GlobalFileLock;
  }
};

}  // namespace

engine::Image BackendController::StandardizedTexture(const engine::Image& texture) {
  engine::Image copy;
  copy.width = texture.width;
  copy.height = texture.height;
  copy.rgba = texture.rgba;
  return copy;
}

// An upload is a chain of requests, each started from the success callback of the one before:
// InitiateFileUploads yields an upload URL, Put sends the PNG bytes there, FinalizeFileUploads
// completes it. GlobalFileLock goes 1, 0, 1, 0, 1, 0 along the way, and between steps it drops and
// rises again within one callback.
void BackendController::UploadAvatar() {
  if (GlobalFileLock != 0) {
    engine::Log::Error("[BackendController] An avatar transfer is under way: the upload waits");
    return;
  }
  hosted::BackendClient& client = HostedServices::Backend();
  // Copied so that every step of the chain names the same entity, even if myBackendId or
  // myBackendType changes between two answers.
  const std::string id = myBackendId, type = myBackendType;
  const FileRequest initiate(this);
  engine::Ref<BackendController> self(this);
  client.InitiateFileUploads(
      id, type, {KEY_AVATAR},
      [initiate, self, id, type](const std::vector<hosted::FileUploadDetail>& details) {
        initiate.Done();
        BackendController* me = self.get();
        // With the controller gone or an empty answer the chain ends here without a log line;
        // details.front() below relies on this test.
        if (!me || details.empty()) return;
        // The picture is read only now, so the upload carries the avatar as stored when the
        // back-end answered, not when UploadAvatar was called.
        const auto png = engine::EncodePng(StandardizedTexture(PlayerData::LoadAvatar()));
        if (!png) {
          engine::Log::Error("[BackendController] The avatar could not be encoded");
          return;
        }
        const FileRequest put(me);
        HostedServices::Backend().Put(
            details.front().uploadUrl, *png,
            [put, self, id, type] {
              put.Done();
              BackendController* c = self.get();
              if (!c) return;
              const FileRequest finalize(c);
              HostedServices::Backend().FinalizeFileUploads(
                  id, type, {KEY_AVATAR},
                  [finalize] {
                    finalize.Done();
                    engine::Log::Debug(std::string("File upload success: ") + KEY_AVATAR);
                  },
                  [finalize](const hosted::BackendErrorInfo& error) {
                    finalize.Done();
                    engine::Log::Error("[BackendController] " + error.ErrorReport());
                  });
            },
            [put](const hosted::BackendErrorInfo& error) {
              put.Done();
              engine::Log::Error("[BackendController] " + error.ErrorReport());
            });
      },
      [initiate, self, id, type](const hosted::BackendErrorInfo& error) {
        initiate.Done();
        if (error.code != hosted::BackendError::EntityFileOperationPending) {
          engine::Log::Error("[BackendController] " + error.ErrorReport());
          return;
        }
        // An upload left pending: abort it, then upload again.
        BackendController* me = self.get();
        if (!me) return;
        const FileRequest abort(me);
        HostedServices::Backend().AbortFileUploads(
            id, type, {KEY_AVATAR},
            [abort, self] {
              // Must come before UploadAvatar, which refuses to start while the count is not 0:
              // here it falls from 1 to 0, and the new upload raises it to 1 again.
              abort.Done();
              if (BackendController* c = self.get()) c->UploadAvatar();
            },
            [abort](const hosted::BackendErrorInfo& abortError) {
              abort.Done();
              engine::Log::Error("[BackendController] " + abortError.ErrorReport());
            });
      });
}

// Two requests: GetFiles lists the entity's files, then Get fetches what is named KEY_AVATAR. For
// an entity without such a file the transfer ends silently and the registered action is not
// called.
void BackendController::LoadAvatarTexture(const std::string& entityId,
                                          const std::string& entityType) {
  if (GlobalFileLock != 0) {
    engine::Log::Error("[BackendController] An avatar transfer is under way: the download waits");
    return;
  }
  const FileRequest list(this);
  engine::Ref<BackendController> self(this);
  HostedServices::Backend().GetFiles(
      entityId, entityType,
      [list, self, entityId](const std::vector<hosted::EntityFile>& files) {
        list.Done();
        BackendController* me = self.get();
        if (!me) return;
        for (const hosted::EntityFile& file : files) {
          if (file.fileName != KEY_AVATAR) continue;
          const FileRequest get(me);
          HostedServices::Backend().Get(
              file.downloadUrl,
              [get, self, entityId](const std::vector<std::uint8_t>& bytes) {
                get.Done();
                BackendController* c = self.get();
                if (!c) return;
                engine::Image picture;
                picture.width = picture.height = kAvatarSide;
                picture.rgba.assign(static_cast<size_t>(kAvatarSide) * kAvatarSide * 4, 0);
                // Downloaded bytes are another player's: held to the decoder's limits.
                if (auto decoded = engine::DecodePng(bytes)) {
                  picture = std::move(*decoded);
                } else {
                  engine::Log::Error("[BackendController] The downloaded avatar is no picture");
                  return;
                }
                // Looked up when the bytes arrive, so an action registered or replaced during the
                // download is the one that runs. `picture` is a local, so an action that needs it
                // after returning must keep a copy.
                auto it = c->ListHandleOnLoadAvatarComplete.find(entityId);
                if (it != c->ListHandleOnLoadAvatarComplete.end() && it->second)
                  it->second(picture);
              },
              [get](const hosted::BackendErrorInfo& error) {
                get.Done();
                engine::Log::Error("[BackendController] " + error.ErrorReport());
              });
        }
      },
      [list](const hosted::BackendErrorInfo& error) {
        list.Done();
        engine::Log::Error("[BackendController] " + error.ErrorReport());
      });
}
