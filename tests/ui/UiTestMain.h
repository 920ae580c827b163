// main() for the window tests: a private home, config, data and temporary
// folder, the offscreen platform, UTC and pinned locales (C.UTF-8 for the
// C library, en_US for Qt), all set before the application object exists.
#pragma once

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTest>

#include <cstdlib>
#include <string>

// Writes main for a test class. It makes a unique folder from the mkdtemp pattern, exiting with 2
// if that fails, and creates home, config, data and tmp inside it. It points HOME, the two XDG
// folders and TMPDIR there so that settings and temporary files stay inside it. It sets the
// platform, time zone and locale before QApplication reads them. The application and the test
// object live in an inner block so they are destroyed before the folder is removed, and the qExec
// result becomes the exit status.
#define BRISVANE_UI_TEST_MAIN(TestClass)                                                                   \
  int main(int argc, char **argv) {                                                                        \
    char pattern[] = "/tmp/brisvane-ui-test-XXXXXX";                                                       \
    const char *base = mkdtemp(pattern);                                                                   \
    if (!base)                                                                                             \
      return 2;                                                                                            \
    const std::string root(base);                                                                          \
    for (const char *sub : {"home", "config", "data", "tmp"})                                              \
      QDir().mkpath(QString::fromStdString(root + "/" + sub));                                             \
    setenv("HOME", (root + "/home").c_str(), 1);                                                           \
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);                                              \
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);                                                  \
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);                                                          \
    setenv("QT_QPA_PLATFORM", "offscreen", 1);                                                             \
    setenv("TZ", "UTC", 1);                                                                                \
    setenv("LC_ALL", "C.UTF-8", 1);                                                                        \
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));                                 \
    int result = 0;                                                                                        \
    {                                                                                                      \
      QApplication app(argc, argv);                                                                        \
      TestClass test;                                                                                      \
      result = QTest::qExec(&test, argc, argv);                                                            \
    }                                                                                                      \
    QDir(QString::fromStdString(root)).removeRecursively();                                                \
    return result;                                                                                         \
  }
