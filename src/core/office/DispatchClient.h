#pragma once
// The late-bound automation client: CDispParams builds the arguments of one
// call, CDispatch holds one automation object on the session bus (service
// and object path) and calls its members by name with typed results.
// CZuCOMWrapper and CMARLOWrapper drive the sibling data-checking program.
#include "platform/Dispatch.h"
#include "platform/Types.h"

#include <QString>
#include <QVariant>

#include <vector>

// Variant types of arguments and results.
enum VARTYPE : int {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
};

// One argument slot: its variant type and value.
struct DispSlot {
    int vt = VT_EMPTY;
    QVariant value;
};

class CDispParams {
public:
    CDispParams() = default;
    explicit CDispParams(int count) { SetCount(count); }
    virtual ~CDispParams() = default;

    // Argument i lives in slot count - 1 - i (the callee's reverse order).
    void SetCount(int count);
    int GetCount() const { return static_cast<int>(m_count); }
    const DispSlot& Slot(int slot) const { return m_slots[static_cast<size_t>(slot)]; }

    void SetShort(int i, qint16 v) { Set(i, VT_I2, QVariant::fromValue(v)); }
    void SetLong(int i, qint32 v) { Set(i, VT_I4, QVariant(v)); }
    void SetDouble(int i, double v) { Set(i, VT_R8, QVariant(v)); }
    void SetDate(int i, double v) { Set(i, VT_DATE, QVariant(v)); }
    // VT_BOOL: -1 for any non-zero value, else 0.
    void SetBool(int i, BOOL v) { Set(i, VT_BOOL, QVariant::fromValue<qint16>(v ? -1 : 0)); }
    void SetBool(int i, bool v) { SetBool(i, v ? TRUE : FALSE); }
    void SetString(int i, const QString& v) { Set(i, VT_BSTR, QVariant(v)); }
    void SetDispatch(int i, const QString& path) { Set(i, VT_DISPATCH, QVariant(path)); }
    // The mark of an omitted optional argument.
    void SetMissing(int i) { Set(i, VT_ERROR, DispMissingValue()); }

    // The arguments in the callee's declared order.
    QVariantList Arguments() const;

    // The named arguments of the last call (DISPID_PROPERTYPUT for a write).
    const std::vector<long>& NamedArgs() const { return m_named; }
    void SetNamedArgs(std::vector<long> named) { m_named = std::move(named); }

private:
    void Set(int i, int vt, const QVariant& value);

    std::vector<DispSlot> m_slots;
    size_t m_count = 0;
    std::vector<long> m_named;
};

// What the user sees of a call that waits for another program. Once a call
// has waited kShowAfterMs on the interface thread, Begin opens the wait
// window (with a Cancel that IsCancelled reports) and End closes it; the
// window must keep input away from every other window while it is open.
// Without one a wait shows nothing and ends with the answer or its limit.
class IDispatchWait {
public:
    virtual ~IDispatchWait() = default;
    virtual void Begin(const QString& service) = 0;
    virtual bool IsCancelled() = 0;
    virtual void End() = 0;
};

// Status codes of a call that got no answer in its time and of a call
// whose wait the user cancelled (the automation runtime's values).
constexpr quint32 RPC_E_TIMEOUT = 0x8001011Fu;
constexpr quint32 RPC_E_CALL_CANCELED = 0x80010002u;

class CDispatch {
public:
    CDispatch() = default;
    CDispatch(const QString& service, const QString& path) : m_service(service), m_path(path) {}
    virtual ~CDispatch() = default;

    // Creates the object of a ProgID: attaches to the application object of
    // the service of that name on the session bus; "VARNO.Application"
    // starts a new instance of this program and waits for it. FALSE when
    // the object cannot be had.
    BOOL CreateDispatch(const QString& progId);
    void AttachDispatch(const QString& service, const QString& path);
    void ReleaseDispatch();
    bool IsNull() const { return m_service.isEmpty(); }
    const QString& GetService() const { return m_service; }
    const QString& GetPath() const { return m_path; }

    // -1 without an object or for an unknown name; a lookup that gets no
    // answer raises as a call does.
    long GetDispID(const char* name) const;

    // Calls the member; without an object or with dispid -1 nothing is
    // called and result is left as it is. A refusal of the callee raises
    // COleDispatchException, any other failure COleException. The result
    // is converted to vtResult (VT_VARIANT: as it comes).
    // Every call and name lookup waits for the answer in a local event loop
    // (timers and painting go on); one that gets no answer within the call
    // time limit raises COleException RPC_E_TIMEOUT, one whose wait the
    // user cancels RPC_E_CALL_CANCELED.
    virtual void InvokeHelper(long dispid, int flags, CDispParams* params, int vtResult, QVariant* result);

    QVariant GetPropertyVariant(const char* name, CDispParams* params = nullptr);
    LONG GetPropertyLong(const char* name, CDispParams* params = nullptr);
    qint16 GetPropertyShort(const char* name, CDispParams* params = nullptr);
    double GetPropertyDouble(const char* name, CDispParams* params = nullptr);
    QString GetPropertyString(const char* name, CDispParams* params = nullptr);
    BOOL GetPropertyBool(const char* name, CDispParams* params = nullptr);
    CDispatch GetPropertyDispatch(const char* name, CDispParams* params = nullptr);
    QVariant CallMethodVariant(const char* name, CDispParams* params = nullptr);
    LONG CallMethodLong(const char* name, CDispParams* params = nullptr);
    double CallMethodDouble(const char* name, CDispParams* params = nullptr);
    QString CallMethodString(const char* name, CDispParams* params = nullptr);
    BOOL CallMethodBool(const char* name, CDispParams* params = nullptr);
    CDispatch CallMethodDispatch(const char* name, CDispParams* params = nullptr);
    void CallMethod(const char* name, CDispParams* params = nullptr);
    void SetProperty(const char* name, CDispParams* params);

    // The program that "VARNO.Application" starts (default: VARNO_PROGRAM
    // from the environment, else VARNO beside the running program); gives
    // the one before.
    static QString SetServerProgram(QString path);
    // The bus connection the clients call through (a name given to
    // QDBusConnection::connectToBus); empty: the session bus. Gives the
    // one before.
    static QString SetConnectionName(QString name);
    // How long a start waits for the new instance, in milliseconds (20 s).
    static constexpr int kStartTimeout = 20000;
    // How long a call waits for its answer (10 minutes); SetCallTimeout
    // changes it for every client (0 or less: the default again) and gives
    // the one before.
    static constexpr int kCallTimeout = 600000;
    static int SetCallTimeout(int ms);
    static int GetCallTimeout();
    // How long a call waits before the wait window opens.
    static constexpr int kShowAfterMs = 500;
    // The wait window (not owned; null: none); gives the one before.
    static IDispatchWait* SetWaitView(IDispatchWait* view);
    static IDispatchWait* GetWaitView();

private:
    QVariant Call(const char* name, int flags, CDispParams* params, int vt);

    QString m_service;
    QString m_path;
};

// The base of the clients of sibling programs: an application object and
// a project object.
class CZuCOMWrapper {
public:
    CZuCOMWrapper() = default;
    virtual ~CZuCOMWrapper();

    virtual BOOL Create() = 0;
    virtual void SetVisible(BOOL show) = 0;
    virtual BOOL IsVisible() = 0;
    virtual BOOL OpenFile(const QString&) { return FALSE; }
    virtual void Terminate();
    virtual void ReleaseProject();
    virtual void ReleaseAll();

    CDispatch& Application() { return m_app; }
    CDispatch& Project() { return m_project; }

protected:
    // Raises "ZU_COM:Application not available" (code 1) without an application object.
    void CheckApplication() const;
    // Raises "ZU_COM:Project not available" (code 2) without a project object.
    void CheckProject() const;

    CDispatch m_app;
    CDispatch m_project;
};

// The client of the data-checking program MARLO ("MARLO.Application").
class CMARLOWrapper : public CZuCOMWrapper {
public:
    static constexpr const char* kProgId = "MARLO.Application";
    // The name MARLO answers under (default kProgId, also for an empty
    // name; tests give a stand-in's); gives the one before.
    static QString SetProgId(QString progId);
    static QString GetProgId();

    BOOL Create() override;
    void SetVisible(BOOL show) override;
    BOOL IsVisible() override;
    BOOL OpenFile(const QString& path) override;
    // Asks MARLO to close its files and quit, then releases both objects.
    // A process that this program started itself and that is still running
    // afterwards is ended; a process id reported over the bus is never
    // acted on.
    void Terminate() override;

    QString GetVersion();
    LONG GetProcessID();
    LONG GetHwnd();
    QString GetAppVersion();
    LONG GetModelDataCount();
    QString GetModelDataName(LONG index);
    LONG GetCommonNameCount();
    QString GetCommonName(LONG index);
    LONG SearchCommonNameIndex(const QString& name);
    double GetMaxPvValue(LONG index, double frequency, BOOL flag);
    double GetMinPvValue(LONG index, double frequency, BOOL flag);
    double GetMaxPv2RatioValue(LONG index1, LONG index2, double frequency);
    double GetMinPv2RatioValue(LONG index1, LONG index2, double frequency);
};
