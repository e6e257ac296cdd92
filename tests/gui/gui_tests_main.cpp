// The one program of the desktop window tests. It runs the registered test
// classes one after the other with QtTest, or only those that hold the
// functions named on its command line:
//   morvane_gui_tests                      every function of every class
//   morvane_gui_tests grabWindows          one function (QtTest's "name:tag" too)
//   morvane_gui_tests -functions           every function's name, one a line
// Other arguments are QtTest's and Qt's (-platform offscreen, -o FILE,FORMAT).
#include <QApplication>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "GuiTestRegistry.h"

namespace morvane::gui_testing {
namespace {

std::vector<GuiTestClass>& Classes() {
    static std::vector<GuiTestClass> classes;
    return classes;
}

// The test functions of a class as QtTest finds them: private slots without
// arguments, other than the fixture's own and the data functions.
std::vector<std::string> Functions(const QMetaObject& meta) {
    std::vector<std::string> names;
    for (int i = 0; i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
            method.parameterCount() != 0)
            continue;
        const std::string name = method.name().toStdString();
        if (name == "init" || name == "cleanup" || name == "initTestCase" || name == "cleanupTestCase" ||
            name.ends_with("_data"))
            continue;
        names.push_back(name);
    }
    return names;
}

bool Holds(const GuiTestClass& testClass, const std::string& function) {
    const std::string name = function.substr(0, function.find(':'));
    const auto functions = Functions(*testClass.meta);
    return std::find(functions.begin(), functions.end(), name) != functions.end();
}

// QtTest's options that take the next argument as their value.
bool TakesValue(const std::string& option) {
    for (const char* known : {"-o", "-eventdelay", "-keydelay", "-mousedelay", "-maxwarnings", "-seed",
                              "-iterations", "-minimumvalue", "-minimumtotal", "-median", "-callgrind",
                              "-perfcounter", "-repeat"})
        if (option == known) return true;
    return false;
}

// A report file named with -o gets the class's name, so that each class run
// after another writes a report of its own: "gui.xml,junitxml" becomes
// "gui-MainWindowTest.xml,junitxml". Standard output ("-") stays.
std::string ReportFor(const std::string& value, const char* className) {
    const std::size_t comma = value.rfind(',');
    std::string file = value.substr(0, comma);
    if (file == "-") return value;
    const std::size_t dot = file.rfind('.');
    const std::size_t slash = file.find_last_of("/\\");
    const std::size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : file.size();
    file.insert(at, std::string("-") + className);
    return comma == std::string::npos ? file : file + value.substr(comma);
}

int RunAll(int argc, char** argv) {
    std::vector<std::string> options;
    std::vector<std::string> functions;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with('-')) {
            options.push_back(argument);
            if (TakesValue(argument) && i + 1 < argc) options.push_back(argv[++i]);
        } else {
            functions.push_back(argument);
        }
    }
    for (const std::string& function : functions) {
        if (std::none_of(Classes().begin(), Classes().end(),
                         [&](const GuiTestClass& testClass) { return Holds(testClass, function); })) {
            std::fprintf(stderr, "Unknown test function: %s\n", function.c_str());
            return 1;
        }
    }
    std::vector<const GuiTestClass*> chosen;
    for (const GuiTestClass& testClass : Classes())
        if (functions.empty() ||
            std::any_of(functions.begin(), functions.end(), [&](const auto& f) { return Holds(testClass, f); }))
            chosen.push_back(&testClass);
    int failed = 0;
    for (const GuiTestClass* testClass : chosen) {
        std::vector<std::string> arguments{argv[0]};
        for (std::size_t i = 0; i < options.size(); ++i) {
            arguments.push_back(options[i]);
            if (options[i] == "-o" && i + 1 < options.size() && chosen.size() > 1)
                arguments.push_back(ReportFor(options[++i], testClass->name));
        }
        for (const std::string& function : functions)
            if (Holds(*testClass, function)) arguments.push_back(function);
        std::vector<char*> pointers;
        for (std::string& argument : arguments) pointers.push_back(argument.data());
        const std::unique_ptr<QObject> tests = testClass->make();
        failed += QTest::qExec(tests.get(), int(pointers.size()), pointers.data());
    }
    return std::min(failed, 127);
}

// Every function name once, or the first name two classes share.
int ListFunctions() {
    std::vector<std::string> all;
    for (const GuiTestClass& testClass : Classes())
        for (const std::string& function : Functions(*testClass.meta)) {
            if (std::find(all.begin(), all.end(), function) != all.end()) {
                std::fprintf(stderr, "test function %s is in two classes\n", function.c_str());
                return 1;
            }
            all.push_back(function);
        }
    for (const std::string& function : all) std::printf("%s\n", function.c_str());
    return 0;
}

}  // namespace

int RegisterGuiTests(const GuiTestClass& testClass) {
    auto& classes = Classes();
    classes.insert(std::upper_bound(classes.begin(), classes.end(), testClass,
                                    [](const auto& a, const auto& b) { return std::string(a.name) < b.name; }),
                   testClass);
    return int(classes.size());
}

}  // namespace morvane::gui_testing

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "-functions") return morvane::gui_testing::ListFunctions();
    // As QTEST_MAIN sets it up for a widgets test: fonts measured at 96 dpi.
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    return morvane::gui_testing::RunAll(argc, argv);
}
