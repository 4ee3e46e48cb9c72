// ShareSheet: the platform's native share sheet. This stand-in shows nothing: it records what
// it was handed and emits a "share" trace record when shown. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tickle {

/// What one share sheet carried when it was shown.
struct ShareContent {
  std::vector<std::string> files;  // paths, in the order they were added
  std::string subject;
  std::string text;
  std::string title;
};

class ShareSheet {
 public:
  /// Adds a file by path; an empty `mimeType` lets the platform guess.
  ShareSheet& AddFile(std::string path, std::string mimeType = {});
  ShareSheet& SetSubject(std::string subject);
  ShareSheet& SetText(std::string text);
  ShareSheet& SetTitle(std::string title);
  /// Presents the sheet. Emits the trace record `share` with `file` (the first file added, ""
  /// for none), `subject`, `text` and `title`. Nothing comes back from it.
  void Show();

  const ShareContent& content() const { return content_; }

  /// The content of the last sheet shown in this run, if any (tests and tools).
  static std::optional<ShareContent> LastShown();
  /// Sheets shown in this run.
  static int ShownCount();
  /// Forgets LastShown and ShownCount (tests).
  static void ResetHistory();

 private:
  ShareContent content_;
};

}  // namespace tickle
