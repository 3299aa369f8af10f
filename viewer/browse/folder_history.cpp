#include "folder_history.h"

namespace kestrix::browse {

void FolderHistory::Selected(const std::string& path) {
  if (!path.empty()) back_.push_back(path);
}

std::optional<std::string> FolderHistory::Back() {
  if (!CanGoBack()) return std::nullopt;
  forward_.push_back(std::move(back_.back()));
  back_.pop_back();
  std::string previous = std::move(back_.back());
  back_.pop_back();
  return previous;
}

std::optional<std::string> FolderHistory::Forward() {
  if (!CanGoForward()) return std::nullopt;
  std::string next = std::move(forward_.back());
  forward_.pop_back();
  return next;
}

}  // namespace kestrix::browse
