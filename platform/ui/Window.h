#pragma once

#include <string>

class TApplication;

/// Base of every window: a parent, a caption, created and destroyed states, and the hooks the
/// message loop calls.
class TWindow {
 public:
  explicit TWindow(TWindow* parent);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  /// Called once when the window has been created, before it is shown.
  virtual void SetupWindow();
  /// Idle processing; answers whether more idle calls are wanted.
  virtual bool IdleAction(long idleCount);
  /// Asked before the window closes; the base grants it.
  virtual bool CanClose();

  TWindow* Parent() const { return parent_; }
  /// True between creation and destruction.
  bool IsWindow() const { return created_ && !destroyed_; }
  bool IsVisible() const { return visible_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const char* caption);
  /// Repaints the window at once.
  void UpdateWindow();

 protected:
  void MarkCreated() { created_ = true; }
  void MarkDestroyed() { destroyed_ = true; }
  void MarkVisible(bool visible) { visible_ = visible; }
  std::string caption_;

 private:
  TWindow* parent_;
  bool created_ = false;
  bool destroyed_ = false;
  bool visible_ = false;
  friend class TFrameWindow;
  friend class TApplication;
};
