/*
 * Shares by saving a picture in the outbox folder and copying the text to the clipboard. Each
 * share call checks its input and returns through Failed, or does its work and passes a result to
 * Finish, which adds the clipboard outcome. A failed picture therefore leaves the clipboard
 * untouched.
 */
#include "engine/device/ShareService.h"

#include "engine/core/Log.h"
#include "engine/render/ImageFile.h"

namespace engine {
namespace {

// A file name that stays inside the outbox: no folders, no "." or "..", no control characters.
bool IsPlainFileName(const std::string& name) {
  // The length is counted in bytes, not characters.
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

ShareResult Failed(std::string message) {
  // Logged before the message is moved into the result.
  Log::Warning("[Share] " + message);
  return {false, std::move(message), {}};
}

}  // namespace

// Adds the text step to a result. Text that cannot be copied does not undo a saved picture: ok
// stays true and the message reads "Saved outbox/a.png; text not copied". With an empty text the
// clipboard is not touched.
ShareResult DesktopShare::Finish(ShareResult result, const std::string& text) {
  if (!text.empty()) {
    const bool copied = clipboard_ && clipboard_->SetText(text);
    result.textCopied = copied;
    result.message += result.message.empty() ? "" : "; ";
    result.message += copied ? "text copied" : "text not copied";
    result.ok = result.ok || copied;
  }
  Log::Debug("[Share] " + result.message);
  return result;
}

ShareResult DesktopShare::ShareImage(const Image& image, const std::string& fileName,
                                     const std::string& text, const std::string&) {
  if (!IsPlainFileName(fileName)) return Failed("Refused picture name \"" + fileName + "\"");
  const auto target = outbox_ / fileName;
  if (!SaveImagePng(image, target)) return Failed("Could not save the picture");
  return Finish({true, "Saved outbox/" + fileName, target}, text);
}

ShareResult DesktopShare::ShareFile(const std::filesystem::path& file, const std::string& text,
                                    const std::string&) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return Failed("No picture at " + file.string());
  }
  const auto name = file.filename().string();
  // Only the last path component is used, so the source folder never shapes the target path.
  if (!IsPlainFileName(name)) return Failed("Refused picture name \"" + name + "\"");
  std::filesystem::create_directories(outbox_, ec);
  const auto target = outbox_ / name;
  // A picture already in the outbox is shared where it is.
  if (!std::filesystem::equivalent(file, target, ec)) {
    // Copied under another name first: whoever picks the picture up from the outbox never
    // reads a half-copied file.
    ec.clear();
    // The partial file sits in the outbox itself, so the rename stays within one folder and
    // replaces an older picture of that name in one step.
    const auto partial = outbox_ / (name + ".part");
    std::filesystem::copy_file(file, partial, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (!ec) std::filesystem::rename(partial, target, ec);
    if (ec) {
      // A separate error code for the cleanup keeps the copy error in ec for the message.
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      return Failed("Could not copy the picture: " + ec.message());
    }
  }
  return Finish({true, "Saved outbox/" + name, target}, text);
}

ShareResult DesktopShare::ShareText(const std::string& text, const std::string&) {
  if (text.empty()) return Failed("Nothing to share");
  // The empty result starts with ok false, so success depends on the clipboard alone.
  return Finish({}, text);
}

}  // namespace engine
