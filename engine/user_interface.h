// What a validation run shows the user: the window's text panel and
// progress bar, the message dialog and the error box. The window, the
// command-line tool and the tests each implement it.
#pragma once

#include <string>

namespace prodex {

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  virtual void showStatus(const std::string& text) = 0;  // cp1251, into the text panel
  virtual void stepProgress() = 0;                       // one step, painted at once
  virtual void resetProgress() = 0;
  virtual void redrawMainWindow() = 0;
  virtual void showInstructions() = 0;
  virtual void showMessage(const std::string& text) = 0;  // cp1251, modal, OK button
  // Modal error box with the caption "Error" and a stop sign.
  virtual void showErrorBox(const std::string& text) = 0;  // cp1251
  virtual void setBusy(bool busy) = 0;                     // hourglass pointer while a run works
};

// Does nothing: for callers that want no output.
class SilentUserInterface : public UserInterface {
 public:
  void showStatus(const std::string&) override {}
  void stepProgress() override {}
  void resetProgress() override {}
  void redrawMainWindow() override {}
  void showInstructions() override {}
  void showMessage(const std::string&) override {}
  void showErrorBox(const std::string&) override {}
  void setBusy(bool) override {}
};

}  // namespace prodex
