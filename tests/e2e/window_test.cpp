// The main window as the operator first sees it, and the keys the window itself
// handles.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/wide_text_win32.h"
#include "driver.h"

namespace e2e {
namespace {

// Fixture for the window tests. Each test lays out a server root in a fresh temp folder and starts
// ConanDeploy.exe from it, with the separate elsewhere folder as its second argument. The test
// body then gets a main window that is already past the startup box.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        // The root has to be laid out before the tool starts, because the exe path on the next
        // line lies inside it.
        lay_out_server_root(temp.root());
        tool.emplace(temp.root() / L"ConanDeploy.exe", elsewhere.root());
        window = start_past_startup_box(*tool);
        // A fatal failure in SetUp keeps the test body from running, so the tests below can assume
        // that window is a real handle.
        ASSERT_NE(window, nullptr);
    }
    HWND control_window(control name) const { return find_control(window, name); }

    // Members are destroyed in reverse order of declaration, so the tool process is torn down
    // before either folder is removed.
    temp_folder temp;
    temp_folder elsewhere{L"elsewhere"};
    // This is optional because the tool can only be constructed in SetUp, after the root has been
    // laid out.
    std::optional<tool_process> tool;
    HWND window = nullptr;
};

// Only these three kinds are expected to show their layout row's text. Every other visible control
// must start with empty window text.
bool shows_text(control_kind kind) {
    return kind == control_kind::group_box || kind == control_kind::label || kind == control_kind::button;
}

// Timer rows are skipped. Every other row of layout_table must find a control that is visible,
// enabled and has its initial text. Combo boxes and list boxes must also list the row's items with
// nothing selected.
TEST_F(Window, EveryControlInItsPlaceWithItsInitialState) {
    for (const layout_row& row : layout_table) {
        if (row.kind == control_kind::timer) continue;
        const HWND handle = control_window(row.name);
        // The row's index is its pointer distance from the start of layout_table.
        ASSERT_NE(handle, nullptr) << "no control of its kind at its place: row " << &row - layout_table.data();
        EXPECT_TRUE(IsWindowVisible(handle));
        EXPECT_TRUE(IsWindowEnabled(handle));
        EXPECT_EQ(window_text(handle), shows_text(row.kind) ? widen(row.text) : L"");
        std::vector<std::wstring> items;
        for (const char* item : row.items) items.push_back(widen(item));
        if (row.kind == control_kind::combo_box) {
            EXPECT_EQ(combo_items(handle), items);
            // CB_ERR here means that no item is chosen, even though the list is filled.
            EXPECT_EQ(SendMessageW(handle, CB_GETCURSEL, 0, 0), CB_ERR);
        }
        if (row.kind == control_kind::list_box) {
            EXPECT_EQ(list_lines(handle), items);
            EXPECT_EQ(SendMessageW(handle, LB_GETCURSEL, 0, 0), LB_ERR);
        }
    }
}

TEST_F(Window, FrameTextsAndPlacesAsTheOperatorSeesThem) {
    // The caption is a fixed prefix joined to CONAN_VERSION_SHORT by literal concatenation.
    EXPECT_EQ(window_text(window), L"[Velmora]ConanExiles服务端部署工具" CONAN_VERSION_SHORT);
    RECT frame, client;
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    EXPECT_GE(client.right, 369);
    EXPECT_GE(client.bottom, 491);
    // The outer size may vary by 8 pixels either way, so that frame thickness can differ between
    // themes while the client area keeps its minimum.
    EXPECT_NEAR(frame.right - frame.left, 380, 8);
    EXPECT_NEAR(frame.bottom - frame.top, 519, 8);
    // Centred with integer division: on a 1024-wide screen a 380-wide frame must sit at left (1024
    // - 380) / 2 = 322.
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "fixed frame";

    // The group boxes' children, in the window's client area.
    struct place {
        control name;
        POINT client_point;
    };
    // Checks the client-area positions of a control inside a group box and of the log box.
    for (const place p : {place{control::检测间隔1, {232, 205}}, place{control::启动监控1, {308, 203}},
                          place{control::日志框, {8, 354}}}) {
        RECT rect;
        GetWindowRect(control_window(p.name), &rect);
        // A RECT's left/top and right/bottom pairs lie in memory as two POINTs, so a count of 2
        // maps both corners from screen to client coordinates.
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, p.client_point.x);
        EXPECT_EQ(rect.top, p.client_point.y);
    }

    EXPECT_EQ(window_text(control_window(control::按钮1)), L"部署");
    EXPECT_EQ(window_text(control_window(control::分组框2)), L"服务端进程监控");
    EXPECT_EQ(window_text(control_window(control::标签5)), L"Steam服务器端口：");
    const auto limits = combo_items(control_window(control::人数上限下拉框));
    // The person limit list must have exactly 13 entries, running from 65 first to 5 last.
    ASSERT_EQ(limits.size(), 13u);
    EXPECT_EQ(limits.front(), L"65");
    EXPECT_EQ(limits.back(), L"5");
    const auto log = list_lines(control_window(control::日志框));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], L"欢迎使用VelmoraConanExiles服务端部署工具" CONAN_VERSION_SHORT);
    // Only the welcome line is pinned. The second startup line just has to be non-empty.
    EXPECT_FALSE(log[1].empty());
}

TEST_F(Window, ControlsLieOverTheLabelsAndFramesTheyOverlap) {
    // GW_CHILD gives the topmost child and GW_HWNDNEXT walks downward, so a smaller index means
    // higher in the Z order.
    std::vector<HWND> stacking;  // top first
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        stacking.push_back(child);
    // A control that is missing from the list gets the list's size as its depth, which places it
    // below every other control.
    const auto depth = [&](control name) {
        return std::find(stacking.begin(), stacking.end(), control_window(name)) - stacking.begin();
    };
    // Each overlapping control must be stacked above the label or group box it overlaps.
    EXPECT_LT(depth(control::Steam端口), depth(control::标签5));
    EXPECT_LT(depth(control::进程列表1), depth(control::标签8));
    for (control over : {control::进程列表2, control::检测间隔4, control::启动监控3, control::标签12})
        EXPECT_LT(depth(over), depth(control::分组框2));
}

TEST_F(Window, TabWalksTheControlsTopToBottom) {
    using enum control;
    // The order ends with the first box again, so the last Tab must wrap from the log box back to
    // the start.
    const control order[] = {服务器名称输入框, 管理员密码输入框, Steam端口, 服务器端口, 服务器模式下拉框,
                             人数上限下拉框, 按钮1, 按钮2, 进程列表1, 检测间隔1, 启动监控1,
                             进程列表2, 检测间隔2, 启动监控2, 进程列表3, 检测间隔3, 启动监控3,
                             进程列表4, 检测间隔4, 启动监控4, 日志框, 服务器名称输入框};
    // focused_control climbs from the focused edit to its combo box, so that a combo box can be
    // compared with its own handle.
    const auto focused_control = [&] {
        HWND focus = focused_window(window);
        // A combo box's focus is in its text field.
        wchar_t parent_class[16] = {};
        // A 16-character buffer is enough to hold "ComboBox" and its terminator.
        if (focus) GetClassNameW(GetParent(focus), parent_class, 16);
        if (std::wstring_view(parent_class) == L"ComboBox") focus = GetParent(focus);
        return focus;
    };
    // Focus changes in another process arrive asynchronously, so each step is polled rather than
    // read once.
    EXPECT_TRUE(wait_until([&] { return focused_control() == control_window(order[0]); }))
        << "the focus starts in the first box";
    for (std::size_t i = 1; i < std::size(order); ++i) {
        press_key(window, VK_TAB);
        EXPECT_TRUE(wait_until([&] { return focused_control() == control_window(order[i]); }))
            << "step " << i;
    }
    press_key(window, VK_RETURN);
    // The 200 ms pause gives the window time to react. After it, focus must still be on the first
    // box and the window must still be shown, so Enter neither moves focus nor closes the window.
    Sleep(200);
    EXPECT_EQ(focused_control(), control_window(order[0])) << "Enter moves nothing";
    EXPECT_TRUE(IsWindowVisible(window));
}

// The caption's icon, read off the screen (another process's icon handles are
// out of reach under Wine): the drawing's orange pulse line shows at its left.
TEST_F(Window, ShowsTheApplicationIconInTheCaption) {
    RECT frame;
    GetWindowRect(window, &frame);
    // The scanned square runs from the frame's top-left corner, with a side of caption height plus
    // frame height plus 4 pixels.
    const int caption = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) + 4;
    const HDC screen = GetDC(nullptr);
    const auto orange_pixels = [&] {
        int count = 0;
        for (int y = frame.top; y < frame.top + caption; ++y)
            for (int x = frame.left; x < frame.left + caption; ++x) {
                const COLORREF c = GetPixel(screen, x, y);
                // A pixel counts as orange when red is above 200, green is between 100 and 190,
                // and blue is below 90. The bool adds 0 or 1 to the count.
                count += GetRValue(c) > 200 && GetGValue(c) > 100 && GetGValue(c) < 190 && GetBValue(c) < 90;
            }
        return count;
    };
    // The screen is read again until the caption has painted at least 3 orange pixels. The failure
    // message takes one more reading.
    EXPECT_TRUE(wait_until([&] { return orange_pixels() >= 3; })) << orange_pixels() << " orange pixels";
    ReleaseDC(nullptr, screen);
}

// What Explorer and the loader read from the exe file itself.
std::wstring version_string(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    // Strings are read from the 080404b0 block of StringFileInfo. A missing or empty value comes
    // back as "(none)", which fails each comparison with a readable value.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"(none)";
    return static_cast<const wchar_t*>(value);
}

// The fixed file info packs the version as MS = major << 16 | minor and LS = patch << 16. For
// 1.2.3 that is MS 0x00010002 and LS 0x00030000, and the file and product fields must both match.
TEST(WindowExe, CarriesVersionIconAndManifest) {
    const std::wstring exe = built_file(L"ConanDeploy.exe").wstring();
    // If the size query fails it returns 0, which leaves the vector empty, and the assertion that
    // follows stops the test.
    std::vector<char> info(GetFileVersionInfoSizeW(exe.c_str(), nullptr));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    for (DWORD version_ms : {fixed->dwFileVersionMS, fixed->dwProductVersionMS}) EXPECT_EQ(version_ms, DWORD{CONAN_VERSION_MAJOR} << 16 | CONAN_VERSION_MINOR);
    for (DWORD version_ls : {fixed->dwFileVersionLS, fixed->dwProductVersionLS}) EXPECT_EQ(version_ls, DWORD{CONAN_VERSION_PATCH} << 16);
    EXPECT_EQ(version_string(info, L"FileDescription"), L"ConanExiles 服务端部署与守护工具");
    EXPECT_EQ(version_string(info, L"ProductName"), L"ConanDeploy");
    EXPECT_EQ(version_string(info, L"FileVersion"), L"" CONAN_VERSION_FULL);
    EXPECT_EQ(version_string(info, L"ProductVersion"), L"" CONAN_VERSION_FULL);

    // Loaded only as a resource image, so none of the exe's code runs. Every resource below is
    // looked up by ID 1.
    const HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    // Returns an empty view when the resource is missing, so the size and find checks that follow
    // fail instead of reading memory.
    const auto resource = [&](LPCWSTR type) -> std::string_view {
        const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), type);
        if (!found) return {};
        return {static_cast<const char*>(LockResource(LoadResource(image, found))), SizeofResource(image, found)};
    };
    // The icon group lists the sizes drawn: 256, 32 and 16 pixels (0 stands for 256).
    const std::string_view group = resource(MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    std::vector<int> sizes;
    // A group icon resource is a 6-byte header followed by 14-byte entries whose first byte is the
    // width. Reading one byte every 14 from offset 6 gives the sizes in order.
    for (std::size_t at = 6; at + 14 <= group.size(); at += 14) sizes.push_back(static_cast<unsigned char>(group[at]));
    EXPECT_EQ(sizes, (std::vector<int>{0, 32, 16}));
    const std::string manifest(resource(MAKEINTRESOURCEW(24)));  // RT_MANIFEST
    // Each fragment only has to appear somewhere in the manifest text. The order and the
    // surrounding XML are not checked.
    for (const char* part : {"level=\"asInvoker\"", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                             ">false</dpiAware>"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    FreeLibrary(image);
}

// Each case is named by what, and combo_list_open decides whether the person limit list is dropped
// down before Escape is pressed.
struct esc_case {
    const char* what;
    bool combo_list_open;
};

class WindowEsc : public Window, public ::testing::WithParamInterface<esc_case> {};

TEST_P(WindowEsc, ClosesTheWindowWithExitCodeZero) {
    if (GetParam().combo_list_open) {
        const HWND limits = control_window(control::人数上限下拉框);
        // Asserting the dropped state makes sure the second case really presses Escape while the
        // list is open.
        SendMessageW(limits, CB_SHOWDROPDOWN, TRUE, 0);
        ASSERT_TRUE(SendMessageW(limits, CB_GETDROPPEDSTATE, 0, 0));
    }
    press_key(window, VK_ESCAPE);
    // Passes only when the tool exits on its own with exit code 0 after a single Escape.
    EXPECT_EQ(tool->wait_for_exit(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(Window, WindowEsc,
                         ::testing::Values(esc_case{"from the server name box", false},
                                           esc_case{"with a combo list open", true}));

}  // namespace
}  // namespace e2e
