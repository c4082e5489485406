/*
 * Checks query_target_of, which finds the address and port a server answers its query on from its
 * batch file and its layered Engine.ini files. The lookup helper turns a table of given file texts
 * into the file_lookup callback over exactly the paths layer_file_paths names for the Saved
 * folder, so each case states only the files that matter. The cases fix the order of the switch
 * and the three file layers, the 27015 fallback, when the port cannot be known, and when a
 * -MULTIHOME= address replaces 127.0.0.1.
 */
#include "health/query_target.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The Saved folder found from an empty batch file; it must have a value, since saved_engine
// dereferences it and every case defaults to it.
const std::optional<server_path> saved = saved_folder_path("");

const std::string base_engine = "/Engine/Config/BaseEngine.ini";
const std::string default_engine = "/conanSandbox/config/DefaultEngine.ini";
const std::string saved_engine = saved->text + "Engine.ini";

// An Engine.ini text with CRLF lines whose section holds the port text as given, so malformed
// values can be tested too.
std::string query_port_file(std::string_view port) {
    return "[OnlineSubsystemSteam]\r\nServerName=Srv\r\nGameServerQueryPort=" + std::string(port) + "\r\n";
}

// The layer files by their paths' texts; those not given are not there, one given
// as nothing cannot be read.
using given_files = std::map<std::string, std::optional<std::string>>;

// A layer path that is not given gets an empty text, which stands for an absent file; a given
// nullopt stays nullopt, which stands for an unreadable one.
file_lookup lookup(const given_files& given, const std::optional<server_path>& saved_folder) {
    std::vector<layer_file> files;
    for (const server_path& path : layer_file_paths(saved_folder)) {
        const auto found = given.find(path.text);
        files.push_back({path, found == given.end() ? std::optional<std::string>("") : found->second});
    }
    // The lambda owns the files, and the reference it returns points into that copy, so it stays
    // valid as long as the callback lives.
    return [files = std::move(files)](const server_path& path) -> const std::optional<std::string>& {
        for (const layer_file& file : files)
            if (file.path == path) return file.bytes;
        // Asking for a path that is no layer's throws, so the case fails instead of reading
        // made-up contents.
        throw std::logic_error("a path that is no layer's: " + path.text);
    };
}

}  // namespace

// Kept outside the anonymous namespace, beside query_target in the global namespace, so gtest
// finds it by argument lookup when printing a mismatch.
void PrintTo(const query_target& t, std::ostream* out) { *out << t.address << ":" << t.port; }

namespace {

struct target_case {
    const char* what;
    std::string batch_file;
    given_files files;
    std::optional<query_target> target;  // nothing: the port cannot be known
    // Cases override this with nullopt when the batch file's -userdir= cannot be resolved.
    std::optional<server_path> saved_folder = saved;
};

const target_case target_cases[] = {
    // The port.
    {"-QueryPort= over every file", "start ConanSandboxServer.exe -Port=7779 -QueryPort=27017 -log\r\n",
     {{saved_engine, query_port_file("27016")}}, query_target{"127.0.0.1", 27017}},
    {"-queryport= in another letter case", "ConanSandboxServer.exe -queryport=27018\r\n", {}, query_target{"127.0.0.1", 27018}},
    {"only in the Saved Engine.ini", "ConanSandboxServer.exe -log\r\n", {{saved_engine, query_port_file("27016")}},
     query_target{"127.0.0.1", 27016}},
    {"the Saved Engine.ini over the lower layers", "",
     {{base_engine, query_port_file("27015")}, {default_engine, query_port_file("27020")},
      {saved_engine, query_port_file("27016")}},
     query_target{"127.0.0.1", 27016}},
    {"only in DefaultEngine.ini, the Saved file absent", "", {{default_engine, query_port_file("27020")}},
     query_target{"127.0.0.1", 27020}},
    {"only in DefaultEngine.ini, the Saved file without the key", "",
     {{default_engine, query_port_file("27020")}, {saved_engine, "[OnlineSubsystemSteam]\r\nServerName=Srv\r\n"}},
     query_target{"127.0.0.1", 27020}},
    {"DefaultEngine.ini where the Saved file cannot be read", "",
     {{default_engine, query_port_file("27020")}, {saved_engine, std::nullopt}}, query_target{"127.0.0.1", 27020}},
    {"a Saved folder that cannot be known: not known", "ConanSandboxServer.exe -userdir=%INST%\r\n",
     {{default_engine, query_port_file("27020")}, {saved_engine, query_port_file("27016")}}, std::nullopt,
     std::nullopt},
    {"none: 27015", "ConanSandboxServer.exe -log\r\n", {}, query_target{"127.0.0.1", 27015}},
    {"-QueryPort=%QP%: not known, no guess", "set QP=27019\r\nConanSandboxServer.exe -QueryPort=%QP%\r\n",
     {{saved_engine, query_port_file("27016")}}, std::nullopt},
    {"a switch's port beyond 65535", "ConanSandboxServer.exe -QueryPort=70000\r\n",
     {{default_engine, query_port_file("27020")}}, std::nullopt},
    {"a switch's port 0", "ConanSandboxServer.exe -QueryPort=0\r\n", {{default_engine, query_port_file("27020")}},
     std::nullopt},
    {"a switch's port with a sign", "ConanSandboxServer.exe -QueryPort=+27017\r\n",
     {{default_engine, query_port_file("27020")}}, std::nullopt},
    {"no number in the file the server reads: not known, not a lower file's", "",
     {{default_engine, query_port_file("27020")}, {saved_engine, query_port_file("27O16")}}, std::nullopt},
    {"an empty value in the file the server reads: 27015", "",
     {{default_engine, query_port_file("27020")}, {saved_engine, query_port_file("")}}, query_target{"127.0.0.1", 27015}},
    {"a remark's switch is no switch", "rem ConanSandboxServer.exe -QueryPort=1\r\nConanSandboxServer.exe -log\r\n",
     {{saved_engine, query_port_file("27016")}}, query_target{"127.0.0.1", 27016}},
    // The address.
    {"-MULTIHOME= with an address", "ConanSandboxServer.exe -MULTIHOME=192.168.1.20 -QueryPort=27017\r\n", {},
     query_target{"192.168.1.20", 27017}},
    {"-multihome= in another letter case", "ConanSandboxServer.exe -multihome=10.0.0.5\r\n", {}, query_target{"10.0.0.5", 27015}},
    {"-MULTIHOME=%IP%: every address", "ConanSandboxServer.exe -MULTIHOME=%IP%\r\n", {}, query_target{"127.0.0.1", 27015}},
    {"a host name", "ConanSandboxServer.exe -MULTIHOME=game.example.org\r\n", {}, query_target{"127.0.0.1", 27015}},
    {"0.0.0.0 is every address", "ConanSandboxServer.exe -MULTIHOME=0.0.0.0\r\n", {}, query_target{"127.0.0.1", 27015}},
    {"a part above 255", "ConanSandboxServer.exe -MULTIHOME=192.168.1.256\r\n", {}, query_target{"127.0.0.1", 27015}},
    {"three parts", "ConanSandboxServer.exe -MULTIHOME=192.168.1\r\n", {}, query_target{"127.0.0.1", 27015}},
    {"five parts", "ConanSandboxServer.exe -MULTIHOME=192.168.1.20.1\r\n", {}, query_target{"127.0.0.1", 27015}},
    {"an empty part", "ConanSandboxServer.exe -MULTIHOME=192..1.20\r\n", {}, query_target{"127.0.0.1", 27015}},
    {"a leading zero, octal to Windows", "ConanSandboxServer.exe -MULTIHOME=192.168.001.020\r\n", {},
     query_target{"127.0.0.1", 27015}},
    {"a remark's address is none", "rem ConanSandboxServer.exe -MULTIHOME=192.168.1.20\r\n", {},
     query_target{"127.0.0.1", 27015}},
};

// Each case's lookup is built for the same Saved folder that is passed to query_target_of.
TEST(QueryTarget, WhereTheServerAnswersItsQuery) {
    for (const target_case& c : target_cases)
        EXPECT_EQ(query_target_of(c.batch_file, lookup(c.files, c.saved_folder), c.saved_folder), c.target) << c.what;
}

}  // namespace
