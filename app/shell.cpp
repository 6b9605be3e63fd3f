#include "app/shell.h"

#include <cstdlib>

#include "app/build_settings.h"
#include "app/shared_state.h"
#include "bank/dedup.h"
#include "bank/editing.h"
#include "bank/program_files.h"
#include "bank/question_line.h"
#include "search/answer.h"
#include "search/best_match.h"
#include "search/record_file.h"
#include "search/search_list.h"
#include "search/web_address.h"
#include "text/files.h"
#include "text/gbk_text.h"
#include "text/gbk_unicode.h"
#include "text/os.h"

namespace wy {

namespace {

// GBK bytes of a UTF-8 literal.
std::string Gbk(const char* utf8) { return Utf8ToGbkLossy(utf8); }

const char* const kTitle = "[发布于砚舟软件站]问渊[纯人工核对录入]";
const char* const kBankDialogPreset = "取消为载入默认题库";
const char* const kTextFileFilter = "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*";
constexpr int kOpenFileDialog = 0;
// The tools' own section of the configuration file, and its keys.
const char* const kToolsSection = "问渊扩展";
const char* const kWatchClipboardKey = "监视剪贴板";
const char* const kStayOnTopKey = "窗口置顶";

std::vector<std::string> MenuItems(std::initializer_list<const char*> utf8) {
    std::vector<std::string> items;
    for (const char* item : utf8) items.push_back(Gbk(item));
    return items;
}

// The whole text of an opened file (see ReadText), and the file closed; a
// text too large for memory counts as a file that cannot be read.
std::optional<std::string> ReadAndClose(int h) {
    if (h == 0) return std::nullopt;
    try {
        std::string text = ReadText(h);
        CloseFile(h);
        return text;
    } catch (const std::bad_alloc&) {
        CloseFile(h);
        return std::nullopt;
    }
}

std::string CountText(std::size_t n) { return NumberToText(static_cast<std::int32_t>(n)); }

// While it lives, memory freed goes back to the system at once.
struct FreedMemoryReturnedAtOnce {
    FreedMemoryReturnedAtOnce() { os::ReturnFreedMemoryAtOnce(true); }
    ~FreedMemoryReturnedAtOnce() { os::ReturnFreedMemoryAtOnce(false); }
    FreedMemoryReturnedAtOnce(const FreedMemoryReturnedAtOnce&) = delete;
    FreedMemoryReturnedAtOnce& operator=(const FreedMemoryReturnedAtOnce&) = delete;
};

}  // namespace

Shell::Shell(Window& window, std::string programDirectory)
    : window_(window), programDirectory_(std::move(programDirectory)) {}

Shell::~Shell() { StopWorkers(); }

void Shell::StopWorkers() {
    stopRemoval_ = true;
    if (removal_.joinable()) removal_.join();
    if (webSearch_.joinable()) webSearch_.join();
}

// ---------------------------------------------------------------- start-up and status

void Shell::StartUp() {
    window_.SetCaption(Gbk(kTitle));
    dataDirectory_ = DataDirectory(programDirectory_);
    Globals().RunDir = Concat(dataDirectory_, os::kDirSeparator);
    LoadMainBank(MainBankSource::BuiltIn);
    bool configured = !ConfiguredCustomBank(configPath()).empty();
    LoadCustomBank(configured ? CustomBankSource::ConfiguredFile : CustomBankSource::BuiltIn);
    window_.Raise(Layer::ListBox);
    auto toolOn = [this](const char* key) { return ReadConfig(configPath(), Gbk(kToolsSection), Gbk(key)) == "1"; };
    if ((watchClipboard_ = toolOn(kWatchClipboardKey))) window_.WatchClipboard(true);
    if ((stayOnTop_ = toolOn(kStayOnTopKey))) window_.SetStayOnTop(true);
}

std::string Shell::outcome(const char* utf8Text) {
    return Concat(Gbk(utf8Text), NumberToText(RandomNumber(100, 999)));
}

void Shell::ShowStatus(StatusMode mode) {
    if (mode == StatusMode::Busy) {
        window_.SetEnabled(EditBox::Search, false);
        for (EditBox box : {EditBox::Info5, EditBox::Info4, EditBox::Info3}) window_.SetText(box, Gbk("处理中..."));
        return;
    }
    std::string count = CountText(Globals().Bank.size());
    window_.SetText(EditBox::Info3, count);
    window_.SetText(EditBox::Info4, Concat(Gbk("共"), count, Gbk("个")));
    SeedRandom();
    window_.SetText(EditBox::Info5, outcome("操作成功"));
    window_.SetEnabled(EditBox::Search, true);
}

void Shell::TrimWorkingSet() { os::TrimWorkingSet(); }

// ---------------------------------------------------------------- small handlers

void Shell::ShowListMenu() {
    window_.SetText(EditBox::Search, NormalizeQuestion(window_.Text(EditBox::Search)));
    switch (window_.PopUpMenu(Menu::ListBox, MenuItems({"记录题目", "修改题目", "添加题库", "删除重复", "删除题目"}))) {
        case 0: RecordQuestion(); break;
        case 1: ModifyQuestion(); break;
        case 2: AppendBank(); break;
        case 3: StartRemoveDuplicates(); break;
        case 4: DeleteQuestion(); break;
        default: break;
    }
}

void Shell::ShowSearchBoxMenu() {
    switch (window_.PopUpMenu(Menu::SearchBox, MenuItems({"添加题目", "复制选中", "粘贴内容"}))) {
        case 0: AddQuestion(); break;
        case 1: SendCopyKeys(); break;
        case 2: SendPasteKeys(); break;
        default: break;
    }
}

void Shell::ClearSearchBox() { window_.SetText(EditBox::Search, ""); }

void Shell::ShowUsage() {
    std::string title = Concat(Gbk("作者及软件更新:扣扣"), Gbk(WENYUAN_CONTACT_NUMBER));
    std::string text = Concat(
        Gbk("软件使用说明:"), Gbk(WENYUAN_DICTIONARY_SITE),
        Gbk("\r\n\r\nTab键快速切到搜索输入框,支持语句首拼音搜索和汉字搜索!\r\n\r\n例:\"善提本无树,明镜亦非台,"
            "本来无一物,何处惹尘埃\"出自【明澈】\r\n\r\n可以在搜索框打入\"善提本无树\"或者首拼\"STBWS\"即(善s提t本b无w"
            "树s)可得到答案.\r\n"));
    window_.ShowMessageBox(text, kUsageBoxFlags, title);
}

void Shell::OpenUpdatePage() {
    // No page is configured in a plain build: then there is nothing to open.
    std::string page = WENYUAN_UPDATE_PAGE;
    if (!page.empty()) window_.OpenAddress(page);
}

void Shell::SendCopyKeys() { window_.SimulateKeys(kControlKey, kKeyC); }

void Shell::SendPasteKeys() { window_.SimulateKeys(kControlKey, kKeyV); }

// ---------------------------------------------------------------- tools

void Shell::ShowToolsMenu() {
    bool canCapture = window_.CanCaptureRegion();
    std::vector<MenuItem> items = {
        {Gbk(kWatchClipboardKey), true, watchClipboard_},
        {Gbk("截屏识别"), false, false, canCapture},
        {Gbk(kStayOnTopKey), true, stayOnTop_},
    };
    switch (window_.PopUpCheckMenu(Menu::Tools, items)) {
        case 0: window_.WatchClipboard(flipTool(kWatchClipboardKey, watchClipboard_)); break;
        case 1: CaptureRegion(); break;
        case 2: window_.SetStayOnTop(flipTool(kStayOnTopKey, stayOnTop_)); break;
        default: break;
    }
}

// Turns a toggle over and remembers it at once: a toggle the user never
// changed is never written.
bool Shell::flipTool(const char* key, bool& setting) {
    setting = !setting;
    prepareDataDirectory();
    WriteConfig(configPath(), Gbk(kToolsSection), Gbk(key), setting ? "1" : "0");
    return setting;
}

void Shell::CaptureRegion() {
    if (window_.CanCaptureRegion()) window_.StartRegionCapture();
}

void Shell::SearchCapturedText(std::string_view text) {
    std::string question = CapturedText(text);
    if (NormalizeQuestion(question).empty()) return;  // nothing to search: the list stays
    window_.SetText(EditBox::Search, question);
    search(true);
    window_.ShowAboveOthers();
}

// ---------------------------------------------------------------- loading

std::string Shell::configPath() const { return Concat(Globals().RunDir, kConfigFileName); }

// The user's data folder is made when the first file goes into it, so a
// start that writes nothing leaves nothing behind.
void Shell::prepareDataDirectory() {
    if (!dataDirectoryReady_) dataDirectoryReady_ = os::CreateDirectories(dataDirectory_);
}

void Shell::LoadMainBank(MainBankSource source) {
    std::optional<std::string> text;
    if (source == MainBankSource::ChosenFile) {
        text = ReadAndClose(OpenFile(window_.AskFileName(kOpenFileDialog, Gbk(kBankDialogPreset), Gbk(kTextFileFilter))));
        if (!text) {
            LoadMainBank(MainBankSource::BuiltIn);
            return;
        }
    }
    ShowStatus(StatusMode::Busy);
    try {
        SearchList& bank = Globals().Bank;
        std::size_t before = bank.size();
        if (text) {
            // What the load no longer needs (the file's text, the second
            // half loaded apart on another thread) goes back to the system
            // now, not at the next tick of 时钟1 or never.
            {
                FreedMemoryReturnedAtOnce whileLoading;
                bank.addBankText(*text);
                text.reset();
            }
            TrimWorkingSet();
        } else {
            bank.addAll(BuiltInBankLines());
        }
        // The list shows the lines just loaded from the bank's own buffer.
        window_.SetItems(bank.lines().slice(before, bank.size() - before));
    } catch (const std::bad_alloc&) {
        // Too large to hold: the bank stays as it was, and the list with it.
        ShowStatus(StatusMode::Done);
        window_.SetText(EditBox::Info5, outcome("载入失败"));
        return;
    }
    ShowStatus(StatusMode::Done);
}

void Shell::LoadCustomBank(CustomBankSource source) {
    if (source == CustomBankSource::ConfiguredFile) {
        setCustomBank(ReadAndClose(OpenFile(ReadConfig(configPath(), kConfigSection, kCustomBankKey))).value_or(""));
        return;
    }
    Globals().CustomBank.assign(BuiltInCustomBankLines());
    window_.SetText(EditBox::Info2, CountText(Globals().CustomBank.size()));
}

// Makes the lines of the text the custom bank, as read, and shows their count.
void Shell::setCustomBank(std::string_view text) {
    try {
        Globals().CustomBank.assign(Split(text, "\r\n"));
    } catch (const std::bad_alloc&) {
        Globals().CustomBank.clear();
    }
    window_.SetText(EditBox::Info2, CountText(Globals().CustomBank.size()));
}

void Shell::WriteConfigValue(std::string_view key, std::string_view value) {
    prepareDataDirectory();
    WriteConfig(configPath(), kConfigSection, key, value);
}

void Shell::ReplaceBank() {
    if (refuseDuringRemoval()) return;
    Globals().Bank.clear();
    LoadMainBank(MainBankSource::ChosenFile);
}

void Shell::AppendBank() {
    if (refuseDuringRemoval()) return;
    LoadMainBank(MainBankSource::ChosenFile);
}

void Shell::ChooseCustomBank() {
    Globals().CustomBank.clear();
    std::string path = window_.AskFileName(kOpenFileDialog, Gbk(kBankDialogPreset), Gbk(kTextFileFilter));
    if (std::optional<std::string> text = ReadAndClose(OpenFile(path))) {
        setCustomBank(*text);
        WriteConfigValue(kCustomBankKey, path);
    } else {
        LoadCustomBank(CustomBankSource::BuiltIn);
        WriteConfigValue(kCustomBankKey, "");
    }
}

// ---------------------------------------------------------------- search

void Shell::RunSearch(int key, int) {
    if (key == kEnterKey) search(false);
}

// Searches the search box's text. A captured text (copied or recognised,
// whole questions with options and slips) that no line contains lists the
// lines that share most character pairs with it before the web is asked.
void Shell::search(bool captured) {
    std::string text = NormalizeQuestion(window_.Text(EditBox::Search));
    window_.SetText(EditBox::Search, text);
    window_.ClearItems();
    window_.Raise(Layer::ListBox);
    window_.SetCaption(Gbk(kTitle));
    TextArray items = HitList(Globals().CustomBank, Globals().Bank, text);
    if (captured && items.empty()) items = BestMatches(Globals().CustomBank, Globals().Bank, text);
    window_.SetItems(std::move(items));
    int hits = window_.ItemCount();
    if (hits > 0 || text.empty()) {
        window_.Raise(Layer::ListBox);
    } else {
        window_.Raise(Layer::Browser);
        if (webSearch_.joinable()) webSearch_.join();
        webSearch_ = std::thread([this, text] { WebSearch(text); });
    }
    window_.SetText(EditBox::Info4, Concat(Gbk("共"), NumberToText(hits), Gbk("个")));
}

// Runs on a worker thread: makes the address and hands it to the UI thread,
// without waiting for it.
void Shell::WebSearch(std::string searchText) {
    const char* host = std::getenv("WENYUAN_SEARCH_HOST");
    std::string address = WebSearchAddress(host && *host ? host : WENYUAN_SEARCH_HOST, searchText);
    window_.Post([this, address] { window_.SetBrowserAddress(address); });
}

void Shell::ShowAnswer() {
    std::string item = window_.ItemText(window_.SelectedIndex());
    window_.SetCaption(Concat(Gbk("答案:"), ExtractBetween(item, kOpenMarker, kCloseMarker)));
    window_.SetText(EditBox::Search, item);
    window_.SetSelectionStart(EditBox::Search, -1);
}

bool Shell::RedirectNewWindow() {
    std::string status = window_.BrowserStatusText();
    if (!status.empty()) window_.SetBrowserAddress(status);
    return false;
}

// ---------------------------------------------------------------- batch check

void Shell::LoadBatchList() {
    std::string name = window_.AskFileName(kOpenFileDialog, "*.Txt", Gbk(kTextFileFilter));
    std::string text = ReadAndClose(OpenFile(name)).value_or("");
    if (auto position = LoadBatch(Globals().BatchCheck, text)) window_.SetText(EditBox::Info1, *position);
}

void Shell::BatchNext() { searchBatchLine(StepBatchForward(Globals().BatchCheck)); }

void Shell::BatchPrevious() { searchBatchLine(StepBatchBack(Globals().BatchCheck)); }

// Puts the batch line into the search box and searches it as Enter would.
void Shell::searchBatchLine(const std::optional<BatchStep>& step) {
    if (!step) return;
    window_.SetText(EditBox::Info1, step->positionText);
    window_.SetText(EditBox::Search, step->line);
    window_.SetText(EditBox::Info5, step->progressText);
    RunSearch(kEnterKey);
}

// ---------------------------------------------------------------- editing

bool Shell::SaveBank() {
    // A change that could not be saved must not read as a success: it is
    // only in memory and would be lost with the window.
    prepareDataDirectory();
    bool saved = WriteWholeFile(Concat(Globals().RunDir, kSavedBankFileName), BankText(Globals().Bank.lines()));
    if (!saved) window_.SetText(EditBox::Info5, outcome("保存失败"));
    return saved;
}

void Shell::AddQuestion() {
    if (refuseDuringRemoval()) return;
    std::string question = NormalizeQuestion(window_.Text(EditBox::Search));
    if (!AddQuestionIfNew(question)) return;
    SharedState& g = Globals();
    if (!g.NewEntryFileOpen) {
        prepareDataDirectory();
        g.NewEntryFile = CreateNewEntryFile(g.RunDir);
        g.NewEntryFileOpen = true;
    }
    WriteLine(g.NewEntryFile, question);
    SaveBank();
}

bool Shell::AddQuestionIfNew(const std::string& question) {
    if (!IsNewQuestion(Globals().Bank.lines(), question)) {
        window_.SetText(EditBox::Info5, Gbk("录入题目为重复语句"));
        return false;
    }
    Globals().Bank.add(question);
    ShowStatus(StatusMode::Done);
    return true;
}

void Shell::ModifyQuestion() {
    if (refuseDuringRemoval()) return;
    int row = window_.SelectedIndex();
    std::string item = window_.ItemText(row), box = window_.Text(EditBox::Search);
    auto line = LineToModify(Globals().Bank.lines(), box, row >= 0 ? std::optional<std::string_view>(item) : std::nullopt);
    if (!line) {
        window_.SetText(EditBox::Info5, outcome("禁止修改"));
        return;
    }
    Globals().Bank.removeAt(*line);
    Globals().Bank.add(box);
    window_.ReplaceItem(row, box);
    window_.SetText(EditBox::Info5, outcome("成功修改"));
    SaveBank();
}

void Shell::DeleteQuestion() {
    if (refuseDuringRemoval()) return;
    int row = window_.SelectedIndex();
    if (row < 0) {
        window_.SetText(EditBox::Info5, outcome("删除题目失败"));
        return;
    }
    ShowStatus(StatusMode::Busy);
    auto line = LineToDelete(Globals().Bank.lines(), window_.Text(EditBox::Search), true);
    if (!line) {
        ShowStatus(StatusMode::Done);
        window_.SetText(EditBox::Info5, outcome("删除题目失败"));
        return;
    }
    window_.DeleteItem(row);
    window_.SetCaption(Concat(Gbk("删除题目:"), Globals().Bank[*line]));
    Globals().Bank.removeAt(*line);
    ShowStatus(StatusMode::Done);
    SaveBank();
}

void Shell::RecordQuestion() {
    std::string item = window_.ItemText(window_.SelectedIndex());
    RecordOutcome result = RecordOutcome::Failed;
    prepareDataDirectory();
    try {
        result = RecordInFile(Concat(Globals().RunDir, kRecordFileName), item);
    } catch (const std::bad_alloc&) {
        // a record file too large to read is one that cannot be read
    }
    window_.SetText(EditBox::Info5, outcome(result == RecordOutcome::Added ? "成功添加" : "添加失败"));
}

// ---------------------------------------------------------------- duplicate removal

// The worker sorts a copy of the bank through the table files and hands the
// result back to the UI thread, which replaces Bank. So no search ever reads
// Bank while it is being replaced, and edits of Bank are refused until the
// result is in (they would be lost by the replacement).
void Shell::StartRemoveDuplicates() {
    if (removal_.joinable()) return;  // one removal at a time
    stopRemoval_ = false;
    itemsBeforeRemoval_.clear();
    for (int i = 0, n = window_.ItemCount(); i < n; ++i) itemsBeforeRemoval_.add(window_.ItemText(i));
    removal_ = std::thread([this, lines = Globals().Bank.lines()] {
        std::optional<std::string> result = DedupLines(lines, &stopRemoval_);
        window_.Post([this, result = std::move(result)]() mutable { finishRemoveDuplicates(std::move(result)); });
    });
    ShowStatus(StatusMode::Busy);
    window_.ClearItems();
}

// Edits of the bank wait until a running removal has handed its result
// back; until then they are refused, and the user is told why.
bool Shell::refuseDuringRemoval() {
    if (!removal_.joinable()) return false;
    window_.SetText(EditBox::Info5, outcome("正在删除重复"));
    return true;
}

void Shell::finishRemoveDuplicates(std::optional<std::string> result) {
    if (!removal_.joinable()) return;  // the window closed in between
    removal_.join();
    if (result) {
        Globals().Bank.assign(Split(*result, "\r\n"));
        window_.SetItems(Globals().Bank.lines());
        ShowStatus(StatusMode::Done);
    } else {
        window_.SetItems(std::move(itemsBeforeRemoval_));
        ShowStatus(StatusMode::Done);
        window_.SetText(EditBox::Info5, outcome("删除重复失败"));
    }
    itemsBeforeRemoval_.clear();
}

}  // namespace wy
