// Stands in for steamcmd.exe. Each run appends its arguments to runs.txt beside it
// and prints a banner. "+app_info_print 443030" prints app_info.txt (beside it) as
// the app's information, unless appcache\appinfo.vdf is still there from a run
// before (the stale cache the caller must remove), and then writes that cache.
// "+force_install_dir DIR ... +app_update 443030 [-beta B]" reads DIR\stand_in_update.txt:
// a build id is written into DIR's manifest after progress lines a second apart,
// and every file below DIR\stand_in_shipped is copied to its place in DIR, as the
// download replaces the shipped files that the new build changes; "fail" leaves
// DIR as it was and prints steamcmd's error, exiting 0 as steamcmd does.
// exit_code.txt beside it, where present, is every run's exit code;
// progress_lines.txt, where present, the number of progress lines an update prints
// at once, instead of three a second apart (the benchmark's burst of output);
// DIR\stand_in_hold.txt, while present (a minute at most), holds the update after
// its first progress line.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring folder_of_self() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

std::string read_all(const std::wstring& file) {
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_all(const std::wstring& file, const std::string& bytes, bool append) {
    std::ofstream out(std::filesystem::path(file), std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out << bytes;
}

std::string narrow(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) bytes += c < 0x80 ? static_cast<char>(c) : '?';
    return bytes;
}

void copy_shipped_files(const std::wstring& install) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(install) / L"stand_in_shipped";
    std::error_code none_there;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(shipped, none_there))
        if (entry.is_regular_file())
            write_all((fs::path(install) / fs::relative(entry.path(), shipped)).wstring(), read_all(entry.path().wstring()),
                      false);
}

void say(const std::string& line) {
    std::fputs((line + "\r\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    const std::wstring self = folder_of_self();
    std::vector<std::wstring> args(arguments + 1, arguments + count);
    std::wstring line;
    for (const std::wstring& a : args) line += (line.empty() ? L"" : L" ") + a;
    write_all(self + L"\\runs.txt", narrow(line) + "\r\n", true);
    say("Redirecting stderr to 'C:\\steamcmd\\logs\\stderr.txt'");
    say("Loading Steam API...OK");
    std::wstring install, beta;
    bool info = false, update = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"+force_install_dir" && i + 1 < args.size()) install = args[i + 1];
        if (args[i] == L"+app_info_print") info = true;
        if (args[i] == L"+app_update") update = true;
        if (args[i] == L"-beta" && i + 1 < args.size()) beta = args[i + 1];
    }
    if (info) {
        const std::wstring cache = self + L"\\appcache\\appinfo.vdf";
        say("AppID : 443030, change number : 29384756/0, last change : Sat Dec 12 10:00:00 2026");
        if (GetFileAttributesW(cache.c_str()) == INVALID_FILE_ATTRIBUTES) say(read_all(self + L"\\app_info.txt"));
        CreateDirectoryW((self + L"\\appcache").c_str(), nullptr);
        write_all(cache, "cached", false);
    }
    if (update && !install.empty()) {
        const std::string burst = read_all(self + L"\\progress_lines.txt");
        if (!burst.empty()) {
            const int lines = std::atoi(burst.c_str());
            for (int i = 0; i < lines; ++i)
                say(" Update state (0x61) downloading, progress: " + std::to_string(i * 100 / lines) + ".00 (" +
                    std::to_string(i) + " / " + std::to_string(lines) + ")");
            Sleep(2000);
        } else {
            for (const char* figure : {"12.50 (100 / 800)", "50.00 (400 / 800)", "100.00 (800 / 800)"}) {
                say(std::string(" Update state (0x61) downloading, progress: ") + figure);
                Sleep(1000);
                for (int waited = 0; waited < 600 && GetFileAttributesW((install + L"\\stand_in_hold.txt").c_str()) !=
                                                         INVALID_FILE_ATTRIBUTES;
                     ++waited)
                    Sleep(100);
            }
        }
        std::string build = read_all(install + L"\\stand_in_update.txt");
        while (!build.empty() && (build.back() == '\r' || build.back() == '\n')) build.pop_back();
        if (build == "fail") {
            say("Error! App '443030' state is 0x602 after update job.");
        } else {
            std::string manifest = "\"AppState\"\n{\n\t\"appid\"\t\t\"443030\"\n\t\"buildid\"\t\t\"" + build + "\"\n";
            if (!beta.empty()) manifest += "\t\"UserConfig\"\n\t{\n\t\t\"BetaKey\"\t\t\"" + narrow(beta) + "\"\n\t}\n";
            write_all(install + L"\\steamapps\\appmanifest_443030.acf", manifest + "}\n", false);
            copy_shipped_files(install);
            say("Success! App '443030' fully installed.");
        }
    }
    const std::string code = read_all(self + L"\\exit_code.txt");
    return code.empty() ? 0 : std::atoi(code.c_str());
}
