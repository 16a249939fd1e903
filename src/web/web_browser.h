#pragma once
// A browser pane: a child window that shows a small HTML page, navigates, loads a document from
// text, reports navigations (with cancel) and document completion, and exposes the document's
// links. The form talks only to this interface.
#include <functional>
#include <string>
#include <vector>

#include "ui/control.h"

namespace web {

class WebBrowser : public ui::Control {
 public:
  using ui::Control::Control;
  // Starts loading an address; returns at once, completion is reported by OnDocumentComplete.
  virtual void Navigate(const std::string& url) = 0;
  // Replaces the document by the given HTML text (GBK bytes).
  virtual void LoadFromString(const std::string& html) = 0;
  virtual std::string LocationURL() const = 0;
  virtual std::string DocumentHtml() const = 0;
  // The href of every link of the current document, in document order.
  virtual std::vector<std::string> Links() const = 0;

  std::function<void(const std::string& url, bool& cancel)> OnBeforeNavigate2;
  std::function<void(WebBrowser* frame)> OnDocumentComplete;
  // Answers true when the pane's own context menu must not show.
  std::function<bool()> OnShowContextMenu;
};

}  // namespace web
