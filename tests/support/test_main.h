#pragma once
// QUORVAL_TEST_MAIN(TestClass): the main of every QtTest executable.
// It runs the tests with a QGuiApplication, makes every Qt warning or
// critical message (QML warnings included) a failure of the run, and leaves
// the timing scale at its test value.

#include "support/test_env.h"

#include <QGuiApplication>
#include <QTest>

#define QUORVAL_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestEnv::prepareProcess();                                                                 \
        QGuiApplication app(argc, argv);                                                           \
        TestEnv::installWarningGuard();                                                            \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int failed = QTest::qExec(&tc, argc, argv);                                          \
        return TestEnv::finish(failed);                                                            \
    }
