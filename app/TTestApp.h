#pragma once

#include "core/ProgramTypes.h"
#include "platform/ui/Application.h"

/// The application object: builds the main window around the main dialog.
class TTestApp : public TApplication {
 public:
  explicit TTestApp(ProcessValues& process);
  ~TTestApp() override;

  void InitMainWindow() override;

 private:
  ProcessValues& process_;
};
