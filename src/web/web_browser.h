#pragma once
// A browser pane: a child window that shows a small HTML page, navigates, loads a document from
// text, reports navigations (with cancel) and document completion, and exposes the document and
// its links. The form talks only to this interface.
#include <functional>
#include <string>
#include <vector>

#include "ui/control.h"
#include "web/html/document.h"

namespace web {

// Answers of OnShowContextMenu.
inline constexpr long kContextMenuHandled = 0;   // S_OK: no menu is shown
inline constexpr long kContextMenuStandard = 1;  // S_FALSE: the pane shows its standard menu

class WebBrowser : public ui::Control {
 public:
  using ui::Control::Control;
  // Starts loading an address; returns at once, completion is reported by OnDocumentComplete.
  virtual void Navigate(const std::string& url) = 0;
  // Replaces the document by the given HTML text (GBK bytes).
  virtual void LoadFromString(const std::string& html) = 0;
  virtual std::string LocationURL() const = 0;
  virtual std::string DocumentHtml() const = 0;
  virtual const html::Document& Document() const = 0;
  // True while a navigation is under way.
  virtual bool Busy() const = 0;
  // True when the current document is the error page of a navigation that failed.
  virtual bool LoadFailed() const = 0;
  // How many navigations the pane has started (those cancelled by OnBeforeNavigate2 not
  // counted); a wait for a page sees from it that a newer one was asked for.
  virtual unsigned NavigationsStarted() const = 0;
  // The address of every link of the current document, made absolute, in document order.
  std::vector<std::string> Links() const {
    std::vector<std::string> out;
    for (const html::Link& l : Document().links) out.push_back(l.address);
    return out;
  }
  // The pane's own object: what OnDocumentComplete passes for the top-level document.
  WebBrowser* Application() { return this; }

  // Design-time setting: whether a page taller than the pane gets a vertical scroll bar.
  bool scrollBars = true;

  std::function<void(const std::string& url, bool& cancel)> OnBeforeNavigate2;
  std::function<void(WebBrowser* frame)> OnDocumentComplete;
  // kContextMenuHandled or kContextMenuStandard; without a handler the standard menu shows.
  std::function<long()> OnShowContextMenu;
  // A link that asks for a new window (target "_blank"); without a handler the shell opens it.
  std::function<void(const std::string& url)> OnNewWindow;
  // "Save target as" of the standard menu; without a handler the pane asks and downloads itself.
  std::function<void(const std::string& url)> OnSaveTargetAs;
};

}  // namespace web
