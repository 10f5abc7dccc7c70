/*
 * Runs a whole application on the headless renderer, with a scripted dialog as the client of its
 * main frame. Each test hands Run a list of steps; the renderer calls back whenever the loop would
 * wait for input, and each callback takes one step. Input made in one step is therefore dispatched
 * by the loop before the next step looks at its effects. Expectations inside steps see the windows
 * while the loop runs, and those after Run see what the loop left behind.
 */
#include "platform/ui/Application.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/renderers/headless/HeadlessRenderer.h"
#include "platform/system/LoopWakeup.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowConstants.h"
#include "tests/platform/ui/TestTemplates.h"

namespace {

// A client dialog whose idle hook and command handler the test scripts.
class ScriptedDialog : public TDialog {
 public:
  // The comma expression installs the templates before the TDialog constructor is entered with the
  // template name.
  ScriptedDialog() : TDialog(nullptr, (InstallTestTemplates(), "LayerTest")) {}
  bool IdleAction(long idleCount) override {
    idleCounts.push_back(idleCount);
    // Returning true asks for another idle call. With idleWanted at 3, counts 0, 1 and 2 ask for
    // more and 3 does not, so one idle run makes four calls.
    return idleCount < idleWanted;
  }
  bool DispatchCommand(int id, int notification) override {
    // The command is recorded and the script run before the base class sees it, because the base
    // handler may close the dialog.
    commands.push_back(id);
    if (onCommand) onCommand(id);
    return TDialog::DispatchCommand(id, notification);
  }
  bool CanClose() override { return closable; }

  long idleWanted = 3;
  bool closable = true;
  std::vector<long> idleCounts;
  std::vector<int> commands;
  std::function<void(int)> onCommand;
};

class ScriptedApplication : public TApplication {
 public:
  // Tests read dialog and frame after Run returns, so both objects have to outlive the loop even
  // though their windows are closed by then.
  void InitMainWindow() override {
    dialog = new ScriptedDialog;
    frame = new TFrameWindow(nullptr, "Frame", dialog, true);
    SetMainWindow(frame);
  }
  ScriptedDialog* dialog = nullptr;
  TFrameWindow* frame = nullptr;
};

// renderer is declared before application and is therefore destroyed after it; the destructor body
// withdraws it from the platform before either of them goes.
class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() {
    renderer.SetEchoMessageBoxes(false);
    SetRenderer(&renderer);
  }
  ~ApplicationTest() override { SetRenderer(nullptr); }

  // Runs the application; each wait for input runs the next step, and the end of the steps
  // closes the main window.
  void Run(std::vector<std::function<void()>> steps) {
    size_t next = 0;
    // The callback holds references to next and steps in this stack frame, so it may be called
    // only while application.Run() is active.
    renderer.onWait = [&](TApplication& running) {
      // The closing wait is counted too: one step that leaves the loop running gives two waits.
      ++waits;
      if (next < steps.size()) {
        steps[next++]();
        return;
      }
      running.GetMainWindow()->Destroy();
    };
    exitCode = application.Run();
  }

  HeadlessRenderer renderer;
  ScriptedApplication application;
  int waits = 0;
  int exitCode = -1;
};

TEST_F(ApplicationTest, IdleCallsCountUpUntilTheHookStopsAskingThenTheLoopWaits) {
  Run({[&] { EXPECT_EQ(application.dialog->idleCounts, (std::vector<long>{0, 1, 2, 3})); }});
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(exitCode, 0);
}

TEST_F(ApplicationTest, AMessageRestartsTheIdleCount) {
  // The click is only queued here. It is dispatched once the step has returned, and the idle count
  // then starts from 0 again, so the second step sees two full runs.
  Run({[&] { ClickControl(*application.dialog, kTestButton); },
       [&] {
         EXPECT_EQ(application.dialog->commands, std::vector<int>{kTestButton});
         EXPECT_EQ(application.dialog->idleCounts,
                   (std::vector<long>{0, 1, 2, 3, 0, 1, 2, 3}));
       }});
}

TEST_F(ApplicationTest, ClosingTheClientDialogClosesTheFrameAndEndsTheLoop) {
  // The second step would run only if the loop came to wait again after the dialog closed, so it
  // serves as the failure branch; waits stays at 1 for the same reason.
  Run({[&] { PressEscape(*application.dialog); }, [&] { ADD_FAILURE() << "loop went on"; }});
  EXPECT_FALSE(application.frame->IsWindow());
  EXPECT_EQ(application.dialog->ResultCode(), IDCANCEL);
  EXPECT_EQ(waits, 1);
}

TEST_F(ApplicationTest, CloseRequestsFromOutsideAskTheClientFirst) {
  Run({[&] {
         // The refused request must leave the frame standing for the second step; the granted one
         // must end the loop before the third.
         application.dialog->closable = false;
         RequestClose(*application.frame);
       },
       [&] {
         EXPECT_TRUE(application.frame->IsWindow());
         application.dialog->closable = true;
         RequestClose(*application.frame);
       },
       [&] { ADD_FAILURE() << "granted close did not end the loop"; }});
  EXPECT_FALSE(application.frame->IsWindow());
}

TEST_F(ApplicationTest, PumpDispatchesInputArrivingDuringLongWork) {
  int pumped = 0;
  renderer.onPump = [&](TApplication&) {
    // Only the first of the three pumps injects a click, so exactly one extra command can appear.
    if (pumped++ == 0) ClickControl(*application.dialog, kTestCheck);
  };
  std::vector<int> seenDuringWork;
  Run({[&] {
    // This handler is entered again while it is still running: the pump dispatches the check box
    // command, which returns at the id test. Copying the commands after the three pumps, before
    // the handler returns, shows that the click was handled during the work and not after it.
    application.dialog->onCommand = [&](int id) {
      if (id != kTestButton) return;
      for (int block = 0; block < 3; ++block) PumpWaitingMessages();
      seenDuringWork = application.dialog->commands;
    };
    ClickControl(*application.dialog, kTestButton);
  }});
  EXPECT_EQ(seenDuringWork, (std::vector<int>{kTestButton, kTestCheck}));
  EXPECT_EQ(pumped, 3);
}

TEST_F(ApplicationTest, ModalDialogsRunTheLoopNestedAndReturnTheirResult) {
  int result = 0;
  bool modalWasRunning = false;
  Run({[&] {
         application.dialog->onCommand = [&](int id) {
           if (id != kTestButton) return;
           TDialog modal(application.dialog, "LayerTest");
           // Execute returns only when the modal dialog has closed. Its nested loop waits through
           // the same callback, so the second step runs inside this call and its Enter ends it
           // with IDOK.
           result = modal.Execute();
         };
         ClickControl(*application.dialog, kTestButton);
       },
       [&] {
         TDialog* modal = renderer.ActiveModal();
         modalWasRunning = modal != nullptr && modal->IsModal();
         if (modal) PressEnter(*modal);
       }});
  EXPECT_TRUE(modalWasRunning);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(renderer.ActiveModal(), nullptr);
}

TEST_F(ApplicationTest, MessageBoxesAreRecordedWithTextAndTitle) {
  Run({[&] { ShowMessageBox(application.dialog, "line one\rline two", "Title"); }});
  ASSERT_EQ(renderer.MessageBoxes().size(), 1u);
  EXPECT_EQ(renderer.MessageBoxes()[0].text, "line one\rline two");
  EXPECT_EQ(renderer.MessageBoxes()[0].title, "Title");
}

TEST_F(ApplicationTest, TheFrameFitsAroundItsClientInDialogUnits) {
  Run({[&] {
    DialogMetrics metrics;
    Rect frame = application.frame->GetWindowRect();
    // A horizontal dialog unit is a quarter of the average character width, a vertical one an
    // eighth of the character height. The product comes before the division: a width of 7 gives
    // 200 * 7 / 4 = 350, whereas 7 / 4 first would cut to 1 and give 200.
    EXPECT_EQ(frame.Width(), 200 * metrics.averageCharWidth / 4 + metrics.frameLeft +
                                 metrics.frameRight);
    EXPECT_EQ(frame.Height(),
              120 * metrics.charHeight / 8 + metrics.frameTop + metrics.frameBottom);
    EXPECT_TRUE(application.frame->IsVisible());
    EXPECT_TRUE(application.dialog->IsVisible());
  }});
}

}  // namespace

namespace {

TEST_F(ApplicationTest, QuitEndsTheLoopAtItsNextTurnAndTheLoopIsTheCurrentOne) {
  Run({[&] {
         EXPECT_EQ(CurrentEventLoop(), &application);
         CurrentEventLoop()->Quit();
       },
       [&] { ADD_FAILURE() << "the loop went on after Quit"; }});
  EXPECT_FALSE(application.frame->IsWindow());
  EXPECT_EQ(CurrentEventLoop(), nullptr);
}

// What worker threads and signals use: a wake-up from another thread makes the loop's descriptor
// readable, and the loop's next turn takes it.
TEST_F(ApplicationTest, AWakeFromAnotherThreadIsTakenByTheNextTurn) {
  Run({[&] {
         std::thread other([&] { CurrentEventLoop()->Wake(); });
         // Joining first makes sure the wake has already happened; the timeout below only bounds a
         // failing run.
         other.join();
         pollfd entry{application.WakeDescriptor(), POLLIN, 0};
         EXPECT_EQ(poll(&entry, 1, 1000), 1);
       },
       [&] {
         pollfd entry{application.WakeDescriptor(), POLLIN, 0};
         EXPECT_EQ(poll(&entry, 1, 0), 0);
       }});
}

// Long work that needs another thread's result waits in the loop: the wait ends on what the loop
// waits for (a wake from another thread, a stop signal, queued work) or after its time, and the
// turn then takes what came, as a pump does.
TEST_F(ApplicationTest, AWaitingTurnEndsOnAWakeASignalOrQueuedWorkAndThenTakesItsTurn) {
  using Clock = std::chrono::steady_clock;
  sigset_t before;
  // A null new set makes this a plain read. The mask is put back at the end, so the signal setup
  // below does not carry over to later tests.
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  PrepareProcessSignals();
  const pthread_t loopThread = pthread_self();
  std::vector<int> stopSignals;
  application.onStopSignal = [&](int signal, int) { stopSignals.push_back(signal); };
  int pumps = 0;
  renderer.onPump = [&](TApplication&) { ++pumps; };

  struct Case {
    const char* name;
    std::function<void()> cause;  // run on another thread after 30 ms; nullptr: nothing happens
    bool queued;                  // a command is queued before the turn
    int timeoutMs;
    double shortest, longest;  // seconds the turn may take
  };
  // The lower bounds sit a little under the 150 ms timeout and the 30 ms delay. The upper bounds
  // of the other three cases lie far below their 5000 ms timeout, so a wait that misses its cause
  // and runs out of time fails.
  const Case cases[] = {
      {"nothing happens", nullptr, false, 150, 0.14, 3.0},
      {"a wake", [&] { application.Wake(); }, false, 5000, 0.025, 2.0},
      {"a stop signal", [&] { pthread_kill(loopThread, SIGTERM); }, false, 5000, 0.025, 2.0},
      {"queued work", nullptr, true, 5000, 0.0, 1.0},
  };
  Run({[&] {
    for (const Case& c : cases) {
      // Counters and records are cleared for each case, as all cases share one running
      // application.
      pumps = 0;
      stopSignals.clear();
      application.dialog->commands.clear();
      if (c.queued) ClickControl(*application.dialog, kTestButton);
      const long turnsBefore = application.Turns();
      timespec cpuBefore{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
      const auto start = Clock::now();
      // Started after the clock is read, so its 30 ms delay lies inside the measured time. It is
      // joined only after both clocks are read again, which keeps the join out of the figures.
      std::thread other;
      if (c.cause) {
        other = std::thread([&c] {
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          c.cause();
        });
      }
      application.WaitForTurn(c.timeoutMs);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      timespec cpuAfter{};
      // This clock counts the CPU time of the calling thread alone. For a 150 ms wait the limit
      // below is 0.02 + 0.2 * 0.15 = 0.05 s, which a loop spinning through the wait would exceed.
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
      if (other.joinable()) other.join();
      const double cpu = double(cpuAfter.tv_sec - cpuBefore.tv_sec) + double(cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e9;
      EXPECT_GE(seconds, c.shortest) << c.name;
      EXPECT_LT(seconds, c.longest) << c.name;
      // A waiting turn sleeps.
      EXPECT_LT(cpu, 0.02 + 0.2 * seconds) << c.name;
      EXPECT_EQ(application.Turns(), turnsBefore + 1) << c.name;
      EXPECT_EQ(pumps, 1) << c.name;
      EXPECT_EQ(application.dialog->commands, c.queued ? std::vector<int>{kTestButton} : std::vector<int>{}) << c.name;
      EXPECT_EQ(stopSignals, std::string(c.name) == "a stop signal" ? std::vector<int>{SIGTERM} : std::vector<int>{})
          << c.name;
      // What ended the wait was taken with the turn: the next wait is not ended by it.
      pollfd entry{application.WakeDescriptor(), POLLIN, 0};
      EXPECT_EQ(poll(&entry, 1, 0), 0) << c.name;
    }
  }});
  signal(SIGXFSZ, SIG_DFL);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace
