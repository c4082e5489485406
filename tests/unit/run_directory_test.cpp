/*
 * Checks how the tool's directory is taken from its module path, how file names are joined to it,
 * and how it becomes a current directory.
 */
#include "base/run_directory.h"

#include <gtest/gtest.h>

namespace {

struct directory_case {
    const wchar_t* module_path;
    const wchar_t* run_directory;
};

// With no backslash the directory is empty, and a file in a drive's root gives D: without its
// backslash.
constexpr directory_case directory_cases[] = {
    {L"D:\\Server\\ConanDeploy.exe", L"D:\\Server"},
    {L"D:\\ConanDeploy.exe", L"D:"},
    {L"ConanDeploy.exe", L""},
    {L"", L""},
    {L"\\\\host\\share\\srv\\ConanDeploy.exe", L"\\\\host\\share\\srv"},
    // 乗 is 81 5C in code page 936: its second byte is a backslash's code.
    {L"D:\\服务端乗\\ConanDeploy.exe", L"D:\\服务端乗"},
    {L"D:\\乗\\ConanDeploy.exe", L"D:\\乗"},
};

TEST(RunDirectory, IsThePathUpToItsLastBackslash) {
    for (const directory_case& c : directory_cases)
        EXPECT_EQ(run_directory_of(c.module_path), c.run_directory) << "for " << c.module_path;
}

TEST(RunDirectory, FilesBesideTheToolKeepTheirRelativePathsAsTheyStand) {
    struct path_case {
        const char* what;
        const wchar_t *directory, *name, *path;
    };
    // A name starting with a slash is appended as it stands, slashes kept; any other name gets a
    // backslash in between.
    for (const path_case& c : {
             path_case{"a batch file", L"D:\\Server", L"StartServer1.bat", L"D:\\Server\\StartServer1.bat"},
             path_case{"a batch file in a drive's root", L"D:", L"StartServer1.bat", L"D:\\StartServer1.bat"},
             path_case{"a configuration file, its slashes kept", L"D:\\Server", L"/conanSandbox/config/DefaultGame.ini",
                       L"D:\\Server/conanSandbox/config/DefaultGame.ini"},
             path_case{"a configuration file in a drive's root", L"D:", L"/Engine/Config/BaseEngine.ini",
                       L"D:/Engine/Config/BaseEngine.ini"},
         })
        EXPECT_EQ(path_beside(c.directory, c.name), c.path) << c.what;
}

TEST(RunDirectory, AFileNamedOnTheCommandLineIsBesideTheToolUnlessItIsAFullPath) {
    // Names with a drive, a UNC prefix or a leading slash are full paths and pass unchanged;
    // others are joined to the directory with a backslash.
    for (const auto& [name, path] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"watch.log", L"D:\\Server\\watch.log"},
             {L"logs\\watch.log", L"D:\\Server\\logs\\watch.log"},
             {L"E:\\logs\\watch.log", L"E:\\logs\\watch.log"},
             {L"\\\\host\\share\\watch.log", L"\\\\host\\share\\watch.log"},
             {L"/logs/watch.log", L"/logs/watch.log"},
         })
        EXPECT_EQ(path_from(L"D:\\Server", name), path) << name;
}

// On Windows, D: alone names that drive's current directory rather than its root, so a backslash
// is added; other paths, and the empty one, pass unchanged.
TEST(RunDirectory, BareDriveBecomesItsRootWhenMadeCurrent) {
    EXPECT_EQ(current_directory_for(L"D:"), L"D:\\");
    EXPECT_EQ(current_directory_for(L"D:\\Server"), L"D:\\Server");
    EXPECT_EQ(current_directory_for(L""), L"");
}

}  // namespace
