#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/device/Clipboard.h"
#include "engine/render/Image.h"

namespace engine {

// What a share did, for a toast to show.
struct ShareResult {
  bool ok = false;
  std::string message;         // e.g. "Saved outbox/shareImage.png; text copied"
  std::filesystem::path file;  // the written picture, when there was one
  bool textCopied = false;     // the text went to the clipboard
};

// The system share sheet.
class IShare {
 public:
  virtual ~IShare() = default;
  // Shares a picture under `fileName` (a plain file name) with a text.
  virtual ShareResult ShareImage(const Image& image, const std::string& fileName,
                                 const std::string& text, const std::string& subject) = 0;
  // Shares an existing picture file with a text.
  virtual ShareResult ShareFile(const std::filesystem::path& file, const std::string& text,
                                const std::string& subject) = 0;
  virtual ShareResult ShareText(const std::string& text, const std::string& subject) = 0;
};

// The desktop share: pictures are written to "outbox/" in the data folder and the text is
// copied to the clipboard.
class DesktopShare final : public IShare {
 public:
  DesktopShare(std::filesystem::path dataDir, std::shared_ptr<IClipboard> clipboard)
      : outbox_(std::move(dataDir) / "outbox"), clipboard_(std::move(clipboard)) {}

  const std::filesystem::path& Outbox() const { return outbox_; }
  ShareResult ShareImage(const Image& image, const std::string& fileName, const std::string& text,
                         const std::string& subject) override;
  ShareResult ShareFile(const std::filesystem::path& file, const std::string& text,
                        const std::string& subject) override;
  ShareResult ShareText(const std::string& text, const std::string& subject) override;

 private:
  ShareResult Finish(ShareResult result, const std::string& text);

  std::filesystem::path outbox_;
  std::shared_ptr<IClipboard> clipboard_;
};

}  // namespace engine
