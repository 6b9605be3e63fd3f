// The window's behaviour, with no toolkit: start-up, the status display and
// every event handler by its name. The handlers read the controls through
// Window, call the core, and write the results back; a front end wires its
// controls' events to them.
//
// All handlers run on the UI thread. The two kinds of worker (duplicate
// removal, web search) never touch the window: they hand their results back
// through Window::Post. The shell stops and joins them before it goes.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/window.h"
#include "search/batch.h"
#include "text/text_array.h"

namespace wy {

enum class StatusMode { Busy = 1, Done = 2 };
enum class MainBankSource { BuiltIn = 1, ChosenFile = 2 };
enum class CustomBankSource { BuiltIn = 0, ConfiguredFile = 1 };

class Shell {
public:
    // programDirectory: the program's own directory, without a trailing
    // separator. It keeps its files there when it may write there, and in
    // the user's data folder otherwise. The shared state (Globals) must exist.
    Shell(Window& window, std::string programDirectory);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    void StartUp();
    void ShowStatus(StatusMode mode);
    void TrimWorkingSet();

    void RunSearch(int key, int shift = 0);
    void ShowAnswer();
    void ShowListMenu();
    void ShowSearchBoxMenu();
    void ClearSearchBox();
    void ShowUsage();
    void OpenUpdatePage();
    void SendCopyKeys();
    void SendPasteKeys();

    // The tools: the menu on a right click of the picture box, the region
    // capture (its menu item and the hotkey), and the text they or the
    // clipboard bring, searched as typed and, when that lists nothing, by
    // best match.
    void ShowToolsMenu();
    void CaptureRegion();
    void SearchCapturedText(std::string_view text);

    void LoadMainBank(MainBankSource source);
    void LoadCustomBank(CustomBankSource source);
    void ReplaceBank();       // 更换题库按钮
    void AppendBank();        // menu item 添加题库
    void ChooseCustomBank();  // 自定题库按钮
    void WriteConfigValue(std::string_view key, std::string_view value);

    void LoadBatchList();
    void BatchNext();
    void BatchPrevious();

    void AddQuestion();
    bool AddQuestionIfNew(const std::string& question);
    void ModifyQuestion();
    void DeleteQuestion();
    // Writes the saved bank file; a failed write is reported in 信息5.
    bool SaveBank();
    void RecordQuestion();

    void StartRemoveDuplicates();  // menu item 删除重复
    bool removalRunning() const { return removal_.joinable(); }

    // The browser is about to open a new window: the address goes to the
    // browser itself instead. Returns false: no new window.
    bool RedirectNewWindow();

    // Tells the workers to stop and waits for them (the window is closing).
    void StopWorkers();

private:
    std::string configPath() const;
    void prepareDataDirectory();
    std::string outcome(const char* utf8Text);
    void setCustomBank(std::string_view text);
    void searchBatchLine(const std::optional<BatchStep>& step);
    bool refuseDuringRemoval();
    void finishRemoveDuplicates(std::optional<std::string> result);
    void WebSearch(std::string searchText);
    void search(bool captured);
    bool flipTool(const char* key, bool& setting);

    Window& window_;
    std::string programDirectory_;
    std::string dataDirectory_;  // where the files the program writes go
    bool dataDirectoryReady_ = false;

    std::thread removal_;
    std::atomic<bool> stopRemoval_{false};
    TextArray itemsBeforeRemoval_;  // shown again if a removal fails

    // The last web search started; it ends at once, and the next search or
    // StopWorkers joins it.
    std::thread webSearch_;

    // The two tool toggles, off until the user turns them on.
    bool watchClipboard_ = false;
    bool stayOnTop_ = false;
};

}  // namespace wy
