/*
 * Hosts the system web browser control inside a child window, acting as its OLE container. Create
 * first checks that the page engine's document class can be made and sets the program's document
 * mode. It then creates the control, gives it the Site as client site, activates it in place over
 * the host's client area, and connects the Site as the sink of its events. From then on the Site
 * keeps the last status text, refuses new windows, and resets the text size after each document;
 * Navigate and statusText go through it. Close disconnects and releases everything in reverse
 * order.
 */
#include "app/win32/browser_box.h"

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <oleidl.h>

namespace wy {

namespace {

// The page engine's document class. Where it cannot be made, the browser
// control would only ever show errors (or ask to install an engine).
const CLSID kHtmlDocument = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

// Releases a COM pointer if it is set and then nulls it, so a second call on the same pointer does
// nothing; Close depends on this because it runs twice.
template <typename T>
void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Asks the control to render pages in the newest mode it knows, as a browser
// would, instead of the oldest one it keeps for hosted controls.
void UseLatestDocumentMode() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // GetModuleFileNameW returns MAX_PATH when it had to cut the path short, so a cut path is
    // rejected rather than used.
    if (n == 0 || n >= MAX_PATH) return;
    std::wstring exe(path, n);
    // The value is named by the file name alone, so C:\a\b.exe gives b.exe. With no separator,
    // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    exe = exe.substr(exe.find_last_of(L"\\/") + 1);
    HKEY key;
    // The key is under the current user, so no administrator rights are needed; if anything fails,
    // the control just keeps its default mode.
    if (RegCreateKeyExW(HKEY_CURRENT_USER,
                        L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    DWORD mode = 11001;  // the newest engine, whatever a page declares
    RegSetValueExW(key, exe.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
    RegCloseKey(key);
}

}  // namespace

// The container side of the control: client site, in-place site and frame,
// and the sink of its events. It lives as long as the BrowserBox; COM
// reference counts are not used to end it.
class BrowserBox::Site : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch {
public:
    HWND host = nullptr;
    // Called after each refused new window; it may be empty.
    std::function<void()> onNewWindow;
    // The last text from StatusTextChange, kept as sent, including an empty one.
    std::wstring statusText;
    IOleObject* object = nullptr;
    IWebBrowser2* browser = nullptr;
    IConnectionPoint* events = nullptr;
    // The handle from Advise, which Unadvise needs to disconnect the sink.
    DWORD cookie = 0;

    ~Site() { Close(); }

    // The sink is disconnected before the connection point is released. The control is then closed
    // and its client site cleared, so it keeps no pointer to this Site. Every pointer is nulled,
    // so the later call from ~Site finds nothing left to do.
    void Close() {
        if (events && cookie) events->Unadvise(cookie);
        ReleaseAndClear(events);
        ReleaseAndClear(browser);
        if (object) {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
            ReleaseAndClear(object);
        }
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        // The events interface is answered with IDispatch, because the control delivers those
        // events through Invoke.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
            *out = static_cast<IOleClientSite*>(this);
        } else if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
            *out = static_cast<IOleInPlaceSite*>(this);
        } else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow) {
            *out = static_cast<IOleInPlaceFrame*>(this);
        } else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
            *out = static_cast<IDispatch*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // Reference counts are fixed at 1. The Site lives exactly as long as its owning unique_ptr, so
    // the control must be closed before the Site is destroyed.
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* out) override {
        *out = host;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT position, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        *frame = this;
        *doc = nullptr;
        // Position and clip are both the host's whole client area, so the control fills the host.
        GetClientRect(host, position);
        GetClientRect(host, clip);
        info->fMDIApp = FALSE;
        // The frame is the host's top-level ancestor window.
        info->hwndFrame = GetAncestor(host, GA_ROOT);
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no menus, toolbars or borders.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the control's events.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        switch (id) {
            case DISPID_STATUSTEXTCHANGE:
                // Only a string argument is taken; a null BSTR counts as empty text.
                if (params->cArgs >= 1 && params->rgvarg[0].vt == VT_BSTR) {
                    BSTR text = params->rgvarg[0].bstrVal;
                    statusText.assign(text ? text : L"", text ? SysStringLen(text) : 0);
                }
                break;
            case DISPID_NEWWINDOW2:  // (ppDisp, Cancel), last argument first
                refuseNewWindow(params, 0);
                break;
            case DISPID_NEWWINDOW3:  // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
                // In reverse order the five arguments sit at bstrUrl 0, bstrUrlContext 1, dwFlags
                // 2, Cancel 3 and ppDisp 4.
                refuseNewWindow(params, 3);
                break;
            case DISPID_DOCUMENTCOMPLETE:
                if (browser) {
                    VARIANT middle;
                    VariantInit(&middle);
                    middle.vt = VT_I4;
                    middle.lVal = 2;  // the middle one of five text sizes
                    browser->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &middle, nullptr);
                }
                break;
            default:
                break;
        }
        return S_OK;
    }

private:
    void refuseNewWindow(DISPPARAMS* params, UINT cancelIndex) {
        // With too few arguments, nothing is cancelled and the owner is not told.
        if (params->cArgs <= cancelIndex) return;
        VARIANT& cancel = params->rgvarg[cancelIndex];
        // Cancel is set only when it arrives as a pointer to a VARIANT_BOOL, but the owner is told
        // either way.
        if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal) *cancel.pboolVal = VARIANT_TRUE;
        if (onNewWindow) onNewWindow();
    }
};

BrowserBox::BrowserBox() : site_(std::make_unique<Site>()) {}

BrowserBox::~BrowserBox() { site_->Close(); }

bool BrowserBox::Create(HWND host, std::function<void()> onNewWindow) {
    Site& s = *site_;
    s.host = host;
    s.onNewWindow = std::move(onNewWindow);
    IUnknown* probe = nullptr;
    // The page engine is probed first, so a system without it fails before the registry is touched
    // or the control is made.
    if (FAILED(CoCreateInstance(kHtmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&probe)))) {
        return false;
    }
    // Only whether the object could be created mattered.
    probe->Release();
    // The setting is written before the control is created, so the control starts in that mode.
    UseLatestDocumentMode();
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&s.object)))) {
        // A failed CoCreateInstance may leave the pointer set, so it is cleared; Close then has
        // nothing to close.
        s.object = nullptr;
        return false;
    }
    RECT area;
    GetClientRect(host, &area);
    IConnectionPointContainer* points = nullptr;
    // Each step runs only if the one before it succeeded. Whatever was obtained before a failure
    // is released by Close below. The sink is connected last, once the control is in place and
    // browser is known.
    bool ok = SUCCEEDED(s.object->SetClientSite(&s)) &&
              SUCCEEDED(s.object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &s, 0, host, &area)) &&
              SUCCEEDED(s.object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&s.browser))) &&
              SUCCEEDED(s.object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) &&
              SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &s.events)) &&
              SUCCEEDED(s.events->Advise(static_cast<IDispatch*>(&s), &s.cookie));
    // points is needed only to find the connection point, and may still be null here.
    ReleaseAndClear(points);
    if (!ok) {
        s.Close();
        return false;
    }
    // Silent mode keeps the control from showing its own dialogs, such as script error boxes.
    s.browser->put_Silent(VARIANT_TRUE);
    s.browser->put_RegisterAsBrowser(VARIANT_FALSE);
    return true;
}

// browser stays set only when every Create step succeeded, because any failure clears it through
// Close.
bool BrowserBox::created() const { return site_->browser != nullptr; }

void BrowserBox::Navigate(const std::wstring& address) {
    if (!site_->browser) return;
    // The BSTR is built from the data and the size, so its length is exact.
    BSTR url = SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
    // A single VT_EMPTY variant is used for each optional argument: flags, target frame, post data
    // and headers.
    VARIANT empty;
    VariantInit(&empty);
    site_->browser->Navigate(url, &empty, &empty, &empty, &empty);
    SysFreeString(url);
}

const std::wstring& BrowserBox::statusText() const { return site_->statusText; }

}  // namespace wy
