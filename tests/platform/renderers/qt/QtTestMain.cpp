// The test program's entry: Qt's application object must exist before any widget.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Tests never need a display; the offscreen platform draws into memory.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
