/*
 * Gives portable code the Task Scheduler COM objects as integer handles. Each COM pointer obtained
 * here goes into objects_ under a new handle, with its Kind and, for triggers and actions, its
 * type number. Callers refer to the object only by that handle until Release drops it.
 * CreateService opens the COM apartment and the service. From there GetObject walks to parts such
 * as settings or triggers, Create adds triggers or actions to a collection, and PutProperty and
 * GetProperty work through constant tables. Those tables pair each scripting name with typed put
 * and get calls.
 */
#include "platform/win32/Win32TaskScheduler.h"

#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/win32/WindowsHeaders.h"
// clang-format off
#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>
// clang-format on

// The typed triggers and actions that MinGW's <taskschd.h> leaves out, as the Windows SDK
// declares them (the methods after ITrigger's or IAction's, in vtable order).
#ifndef __ILogonTrigger_INTERFACE_DEFINED__
struct ILogonTrigger : public ITrigger {
  // Calls reach these methods by vtable slot, not by name, so reordering or inserting a line would
  // silently call a different method.
  virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UserId(BSTR* user) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserId(BSTR user) = 0;
};
// Gives __uuidof its IID, which Query passes to QueryInterface to get this interface from a stored
// trigger.
__CRT_UUID_DECL(ILogonTrigger, 0x72dade38, 0xfae4, 0x4b3e, 0xba, 0xf4, 0x5d, 0x00, 0x9a, 0xf0, 0x2b,
                0x1c)
#endif
#ifndef __ISessionStateChangeTrigger_INTERFACE_DEFINED__
struct ISessionStateChangeTrigger : public ITrigger {
  virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UserId(BSTR* user) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserId(BSTR user) = 0;
  // TASK_SESSION_STATE_CHANGE_TYPE, an enumeration passed as an int.
  virtual HRESULT STDMETHODCALLTYPE get_StateChange(int* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StateChange(int type) = 0;
};
__CRT_UUID_DECL(ISessionStateChangeTrigger, 0x754da71b, 0x4385, 0x4475, 0x9d, 0xd9, 0x59, 0x82,
                0x94, 0xfa, 0x36, 0x41)
#endif
#ifndef __IEventTrigger_INTERFACE_DEFINED__
struct IEventTrigger : public ITrigger {
  virtual HRESULT STDMETHODCALLTYPE get_Subscription(BSTR* query) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Subscription(BSTR query) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
  // ValueQueries is typed as plain IUnknown because no property table reads or writes it.
  virtual HRESULT STDMETHODCALLTYPE get_ValueQueries(IUnknown** queries) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ValueQueries(IUnknown* queries) = 0;
};
__CRT_UUID_DECL(IEventTrigger, 0xd45b0167, 0x9653, 0x4eef, 0xb9, 0x4f, 0x07, 0x32, 0xca, 0x7a, 0xf2,
                0x51)
#endif
#ifndef __IWeeklyTrigger_INTERFACE_DEFINED__
struct IWeeklyTrigger : public ITrigger {
  virtual HRESULT STDMETHODCALLTYPE get_DaysOfWeek(short* days) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DaysOfWeek(short days) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WeeksInterval(short* weeks) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_WeeksInterval(short weeks) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) = 0;
};
__CRT_UUID_DECL(IWeeklyTrigger, 0x5038fc98, 0x82ff, 0x436d, 0x87, 0x28, 0xa5, 0x12, 0xa5, 0x7c,
                0x9d, 0xc1)
#endif
#ifndef __IMonthlyTrigger_INTERFACE_DEFINED__
struct IMonthlyTrigger : public ITrigger {
  virtual HRESULT STDMETHODCALLTYPE get_DaysOfMonth(LONG* days) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DaysOfMonth(LONG days) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MonthsOfYear(short* months) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MonthsOfYear(short months) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RunOnLastDayOfMonth(VARIANT_BOOL* lastDay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RunOnLastDayOfMonth(VARIANT_BOOL lastDay) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) = 0;
};
__CRT_UUID_DECL(IMonthlyTrigger, 0x97c45ef1, 0x6b02, 0x4a1a, 0x9c, 0x0e, 0x1e, 0xbf, 0xba, 0x15,
                0x00, 0xac)
#endif
#ifndef __IMonthlyDOWTrigger_INTERFACE_DEFINED__
struct IMonthlyDOWTrigger : public ITrigger {
  virtual HRESULT STDMETHODCALLTYPE get_DaysOfWeek(short* days) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DaysOfWeek(short days) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WeeksOfMonth(short* weeks) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_WeeksOfMonth(short weeks) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MonthsOfYear(short* months) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MonthsOfYear(short months) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RunOnLastWeekOfMonth(VARIANT_BOOL* lastWeek) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RunOnLastWeekOfMonth(VARIANT_BOOL lastWeek) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) = 0;
};
__CRT_UUID_DECL(IMonthlyDOWTrigger, 0x77d025a3, 0x90fa, 0x43aa, 0xb5, 0x2e, 0xcd, 0xa5, 0x49, 0x9b,
                0x94, 0x6a)
#endif
#ifndef __IBootTrigger_INTERFACE_DEFINED__
struct IBootTrigger : public ITrigger {
  virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
};
__CRT_UUID_DECL(IBootTrigger, 0x2a9c35da, 0xd357, 0x41f4, 0xbb, 0xc1, 0x20, 0x7a, 0xc1, 0xb1, 0xf3,
                0xcb)
#endif
#ifndef __IRegistrationTrigger_INTERFACE_DEFINED__
struct IRegistrationTrigger : public ITrigger {
  virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
};
__CRT_UUID_DECL(IRegistrationTrigger, 0x4c8fec3a, 0xc218, 0x4e0c, 0xb2, 0x3d, 0x62, 0x90, 0x24,
                0xdb, 0x91, 0xa2)
#endif
#ifndef __IComHandlerAction_INTERFACE_DEFINED__
struct IComHandlerAction : public IAction {
  virtual HRESULT STDMETHODCALLTYPE get_ClassId(BSTR* classId) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ClassId(BSTR classId) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Data(BSTR* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Data(BSTR data) = 0;
};
__CRT_UUID_DECL(IComHandlerAction, 0x6d2fd252, 0x75c5, 0x4f66, 0x90, 0xba, 0x2a, 0x7d, 0x8c, 0xc3,
                0x03, 0x9f)
#endif
#ifndef __IEmailAction_INTERFACE_DEFINED__
struct IEmailAction : public IAction {
  virtual HRESULT STDMETHODCALLTYPE get_Server(BSTR* server) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Server(BSTR server) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Subject(BSTR* subject) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Subject(BSTR subject) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_To(BSTR* to) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_To(BSTR to) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cc(BSTR* cc) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cc(BSTR cc) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bcc(BSTR* bcc) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Bcc(BSTR bcc) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReplyTo(BSTR* replyTo) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReplyTo(BSTR replyTo) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_From(BSTR* from) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_From(BSTR from) = 0;
  // HeaderFields is typed as plain IUnknown because no property table reads or writes it.
  virtual HRESULT STDMETHODCALLTYPE get_HeaderFields(IUnknown** fields) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HeaderFields(IUnknown* fields) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Body(BSTR* body) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Body(BSTR body) = 0;
  // Attachments is handled by PutAttachments and GetAttachments as a SAFEARRAY of string VARIANTs.
  virtual HRESULT STDMETHODCALLTYPE get_Attachments(SAFEARRAY** attachments) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Attachments(SAFEARRAY* attachments) = 0;
};
__CRT_UUID_DECL(IEmailAction, 0x10f62c64, 0x7e16, 0x4314, 0xa0, 0xc2, 0x0c, 0x36, 0x83, 0xf9, 0x9d,
                0x40)
#endif
#ifndef __IShowMessageAction_INTERFACE_DEFINED__
struct IShowMessageAction : public IAction {
  virtual HRESULT STDMETHODCALLTYPE get_Title(BSTR* title) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Title(BSTR title) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MessageBody(BSTR* body) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MessageBody(BSTR body) = 0;
};
__CRT_UUID_DECL(IShowMessageAction, 0x505e9e68, 0xaf89, 0x46b8, 0xa3, 0x0f, 0x56, 0x16, 0x2a, 0x83,
                0xd5, 0x37)
#endif

namespace qoz::win32 {
namespace {

using port::TaskObject;
using port::TaskValue;
using Kind = Win32TaskScheduler::Kind;
namespace taskerr = port::taskerr;

// Count returns this for a number outside a short's range, before any COM call.
constexpr HRESULT kOverflow = static_cast<HRESULT>(0x8002000A);  // DISP_E_OVERFLOW

// HRESULTs go into the port's uint32 codes unchanged bit for bit, so callers can compare them
// against COM failure codes.
template <class T>
Result<T> Failed(HRESULT hr) {
  return Result<T>::Failure(static_cast<std::uint32_t>(hr));
}
Status FailedStatus(HRESULT hr) { return Status::Failure(static_cast<std::uint32_t>(hr)); }

// A null BSTR is COM's empty string and maps to an empty result; otherwise SysStringLen gives the
// length, so embedded NULs are kept.
std::u16string FromBstr(BSTR text) {
  return text == nullptr ? std::u16string() : FromWide(text, ::SysStringLen(text));
}

// A VARIANT holding the text as a BSTR.
void PutText(UniqueVariant& variant, const std::u16string& text) {
  VARIANT* v = variant.out();
  v->vt = VT_BSTR;
  // UniqueVariant holds the new BSTR; if allocation fails, the variant is VT_BSTR with a null
  // string, which COM reads as empty.
  v->bstrVal = ::SysAllocString(Wide(text));
}

// --- Properties by name ---

enum class Type { kFlag, kNumber, kText, kTexts };

// The cases follow TaskValue's alternatives in order: bool, int32_t, u16string, then the string
// vector. The put functions read the value with std::get in that order.
Type TypeOf(const TaskValue& value) {
  switch (value.index()) {
    case 0:
      return Type::kFlag;
    case 1:
      return Type::kNumber;
    case 2:
      return Type::kText;
    default:
      return Type::kTexts;
  }
}

// One property of an interface: its name as the scripting objects spell it, its type, and the
// calls that put and get it on the object (queried for the interface that has the property).
struct Property {
  // Matched against callers' names without regard to ASCII case by SameName.
  std::string_view name;
  Type type;
  // put and get receive the stored IUnknown and query it for their interface themselves, so one
  // entry type serves every interface.
  HRESULT (*put)(IUnknown* object, const TaskValue& value);
  HRESULT (*get)(IUnknown* object, TaskValue& value);
};

template <class I>
HRESULT Query(IUnknown* object, ComPtr<I>& typed) {
  return object->QueryInterface(__uuidof(I), typed.outVoid());
}

template <class I, auto Put, auto Get>
constexpr Property Text(std::string_view name) {
  return {name, Type::kText,
          [](IUnknown* object, const TaskValue& value) {
            ComPtr<I> typed;
            if (const HRESULT hr = Query(object, typed); FAILED(hr)) return hr;
            // The text is copied into a new BSTR for the call and freed when text leaves scope.
            const UniqueBstr text(Wide(std::get<std::u16string>(value)));
            return (typed.get()->*Put)(text.get());
          },
          [](IUnknown* object, TaskValue& value) {
            ComPtr<I> typed;
            if (const HRESULT hr = Query(object, typed); FAILED(hr)) return hr;
            UniqueBstr text;
            const HRESULT hr = (typed.get()->*Get)(text.out());
            // value changes only on success, so a failed get leaves it as it was.
            if (SUCCEEDED(hr)) value = FromBstr(text.get());
            return hr;
          }};
}

template <class I, auto Put, auto Get>
constexpr Property Flag(std::string_view name) {
  return {name, Type::kFlag,
          [](IUnknown* object, const TaskValue& value) {
            ComPtr<I> typed;
            if (const HRESULT hr = Query(object, typed); FAILED(hr)) return hr;
            // true becomes VARIANT_TRUE and false VARIANT_FALSE; reading back, any nonzero
            // VARIANT_BOOL is true.
            return (typed.get()->*Put)(std::get<bool>(value) ? VARIANT_TRUE : VARIANT_FALSE);
          },
          [](IUnknown* object, TaskValue& value) {
            ComPtr<I> typed;
            if (const HRESULT hr = Query(object, typed); FAILED(hr)) return hr;
            VARIANT_BOOL flag = VARIANT_FALSE;
            const HRESULT hr = (typed.get()->*Get)(&flag);
            if (SUCCEEDED(hr)) value = flag != VARIANT_FALSE;
            return hr;
          }};
}

// A number the interface takes as `Number` (INT, LONG, short or an enumeration); a value
// out of a short's range overflows, as the scripting objects' conversion does.
template <class I, class Number, auto Put, auto Get>
constexpr Property Count(std::string_view name) {
  return {name, Type::kNumber,
          [](IUnknown* object, const TaskValue& value) {
            const std::int32_t number = std::get<std::int32_t>(value);
            // Only short properties are range-checked. For example, 40000 fails with kOverflow
            // before any query, while a LONG, INT or enumeration property takes any int32_t.
            if constexpr (std::is_same_v<Number, short>) {
              if (number < std::numeric_limits<short>::min() ||
                  number > std::numeric_limits<short>::max())
                return kOverflow;
            }
            ComPtr<I> typed;
            if (const HRESULT hr = Query(object, typed); FAILED(hr)) return hr;
            // Enumeration values are cast from the number and passed to the interface as given.
            return (typed.get()->*Put)(static_cast<Number>(number));
          },
          [](IUnknown* object, TaskValue& value) {
            ComPtr<I> typed;
            if (const HRESULT hr = Query(object, typed); FAILED(hr)) return hr;
            Number number{};
            const HRESULT hr = (typed.get()->*Get)(&number);
            if (SUCCEEDED(hr)) value = static_cast<std::int32_t>(number);
            return hr;
          }};
}

// An e-mail action's attachments: a SAFEARRAY of VARIANTs that hold BSTRs.
HRESULT PutAttachments(IUnknown* object, const TaskValue& value) {
  ComPtr<IEmailAction> action;
  if (const HRESULT hr = Query(object, action); FAILED(hr)) return hr;
  const auto& texts = std::get<std::vector<std::u16string>>(value);
  // A zero-based one-dimensional array with one VARIANT per string; an empty list gives an empty
  // array, not null.
  UniqueSafeArray array(::SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(texts.size())));
  if (!array) return E_OUTOFMEMORY;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    UniqueVariant item;
    PutText(item, texts[i]);
    LONG index = static_cast<LONG>(i);
    // SafeArrayPutElement copies the VARIANT (and its BSTR).
    if (const HRESULT hr = ::SafeArrayPutElement(array.get(), &index, &item.get()); FAILED(hr))
      return hr;
  }
  return action->put_Attachments(array.get());
}

HRESULT GetAttachments(IUnknown* object, TaskValue& value) {
  ComPtr<IEmailAction> action;
  if (const HRESULT hr = Query(object, action); FAILED(hr)) return hr;
  UniqueSafeArray array;
  if (const HRESULT hr = action->get_Attachments(array.out()); FAILED(hr)) return hr;
  std::vector<std::u16string> texts;
  LONG lower = 0;
  // upper starts below lower, so with no array or unreadable bounds the loop runs zero times and
  // an empty list is returned.
  LONG upper = -1;
  if (array && SUCCEEDED(::SafeArrayGetLBound(array.get(), 1, &lower)) &&
      SUCCEEDED(::SafeArrayGetUBound(array.get(), 1, &upper))) {
    for (LONG index = lower; index <= upper; ++index) {
      UniqueVariant item;
      if (const HRESULT hr = ::SafeArrayGetElement(array.get(), &index, item.out()); FAILED(hr))
        return hr;
      // An element that is not a string becomes an empty entry, keeping positions aligned with the
      // array.
      texts.push_back(item.get().vt == VT_BSTR ? FromBstr(item.get().bstrVal) : u"");
    }
  }
  value = std::move(texts);
  return S_OK;
}

// Each macro stringizes the name and pastes it onto put_ and get_. For example,
// QOZ_TEXT(IPrincipal, UserId) becomes Text<IPrincipal, &IPrincipal::put_UserId,
// &IPrincipal::get_UserId>("UserId").
#define QOZ_TEXT(I, X) Text<I, &I::put_##X, &I::get_##X>(#X)
#define QOZ_FLAG(I, X) Flag<I, &I::put_##X, &I::get_##X>(#X)
#define QOZ_COUNT(I, N, X) Count<I, N, &I::put_##X, &I::get_##X>(#X)

// One table per interface. The names are what PutProperty and GetProperty match, and each row's
// type decides which TaskValue alternative it accepts.
constexpr Property kRegistrationInfo[] = {
    QOZ_TEXT(IRegistrationInfo, Description), QOZ_TEXT(IRegistrationInfo, Author),
    QOZ_TEXT(IRegistrationInfo, Date),        QOZ_TEXT(IRegistrationInfo, Documentation),
    QOZ_TEXT(IRegistrationInfo, Source),      QOZ_TEXT(IRegistrationInfo, URI),
    QOZ_TEXT(IRegistrationInfo, Version),
};
// LogonType and RunLevel take enumerations, so Count casts them without the short range check.
constexpr Property kPrincipal[] = {
    QOZ_TEXT(IPrincipal, Id),
    QOZ_TEXT(IPrincipal, DisplayName),
    QOZ_TEXT(IPrincipal, GroupId),
    QOZ_TEXT(IPrincipal, UserId),
    QOZ_COUNT(IPrincipal, TASK_LOGON_TYPE, LogonType),
    QOZ_COUNT(IPrincipal, TASK_RUNLEVEL_TYPE, RunLevel),
};
// Priority and RestartCount are INT and take any int32_t; Compatibility and MultipleInstances are
// enumerations.
constexpr Property kSettings[] = {
    QOZ_FLAG(ITaskSettings, Enabled),
    QOZ_FLAG(ITaskSettings, StartWhenAvailable),
    QOZ_FLAG(ITaskSettings, AllowDemandStart),
    QOZ_TEXT(ITaskSettings, DeleteExpiredTaskAfter),
    QOZ_TEXT(ITaskSettings, ExecutionTimeLimit),
    QOZ_FLAG(ITaskSettings, WakeToRun),
    QOZ_COUNT(ITaskSettings, INT, Priority),
    QOZ_FLAG(ITaskSettings, DisallowStartIfOnBatteries),
    QOZ_FLAG(ITaskSettings, StopIfGoingOnBatteries),
    QOZ_FLAG(ITaskSettings, AllowHardTerminate),
    QOZ_FLAG(ITaskSettings, Hidden),
    QOZ_COUNT(ITaskSettings, TASK_COMPATIBILITY, Compatibility),
    QOZ_FLAG(ITaskSettings, RunOnlyIfIdle),
    QOZ_COUNT(ITaskSettings, TASK_INSTANCES_POLICY, MultipleInstances),
    QOZ_COUNT(ITaskSettings, INT, RestartCount),
    QOZ_TEXT(ITaskSettings, RestartInterval),
    QOZ_FLAG(ITaskSettings, RunOnlyIfNetworkAvailable),
};
constexpr Property kIdleSettings[] = {
    QOZ_TEXT(IIdleSettings, IdleDuration),
    QOZ_TEXT(IIdleSettings, WaitTimeout),
    QOZ_FLAG(IIdleSettings, StopOnIdleEnd),
    QOZ_FLAG(IIdleSettings, RestartOnIdle),
};
constexpr Property kNetworkSettings[] = {
    QOZ_TEXT(INetworkSettings, Id),
    QOZ_TEXT(INetworkSettings, Name),
};
constexpr Property kRepetition[] = {
    QOZ_TEXT(IRepetitionPattern, Duration),
    QOZ_TEXT(IRepetitionPattern, Interval),
    QOZ_FLAG(IRepetitionPattern, StopAtDurationEnd),
};
// FindProperty searches this table before the type-specific one, so a name here is always found
// here first.
constexpr Property kTriggerCommon[] = {
    QOZ_TEXT(ITrigger, Id),
    QOZ_FLAG(ITrigger, Enabled),
    QOZ_TEXT(ITrigger, StartBoundary),
    QOZ_TEXT(ITrigger, EndBoundary),
    QOZ_TEXT(ITrigger, ExecutionTimeLimit),
};
constexpr Property kEventTrigger[] = {QOZ_TEXT(IEventTrigger, Subscription),
                                      QOZ_TEXT(IEventTrigger, Delay)};
constexpr Property kTimeTrigger[] = {QOZ_TEXT(ITimeTrigger, RandomDelay)};
// DaysInterval, WeeksInterval, DaysOfWeek, MonthsOfYear and WeeksOfMonth are shorts and get
// Count's range check; DaysOfMonth is a LONG and does not.
constexpr Property kDailyTrigger[] = {QOZ_COUNT(IDailyTrigger, short, DaysInterval),
                                      QOZ_TEXT(IDailyTrigger, RandomDelay)};
constexpr Property kWeeklyTrigger[] = {QOZ_COUNT(IWeeklyTrigger, short, WeeksInterval),
                                       QOZ_COUNT(IWeeklyTrigger, short, DaysOfWeek),
                                       QOZ_TEXT(IWeeklyTrigger, RandomDelay)};
constexpr Property kMonthlyTrigger[] = {
    QOZ_COUNT(IMonthlyTrigger, LONG, DaysOfMonth),
    QOZ_COUNT(IMonthlyTrigger, short, MonthsOfYear),
    QOZ_FLAG(IMonthlyTrigger, RunOnLastDayOfMonth),
    QOZ_TEXT(IMonthlyTrigger, RandomDelay),
};
constexpr Property kMonthlyDowTrigger[] = {
    QOZ_COUNT(IMonthlyDOWTrigger, short, DaysOfWeek),
    QOZ_COUNT(IMonthlyDOWTrigger, short, MonthsOfYear),
    QOZ_COUNT(IMonthlyDOWTrigger, short, WeeksOfMonth),
    QOZ_FLAG(IMonthlyDOWTrigger, RunOnLastWeekOfMonth),
    QOZ_TEXT(IMonthlyDOWTrigger, RandomDelay),
};
constexpr Property kRegistrationTrigger[] = {QOZ_TEXT(IRegistrationTrigger, Delay)};
constexpr Property kBootTrigger[] = {QOZ_TEXT(IBootTrigger, Delay)};
constexpr Property kLogonTrigger[] = {QOZ_TEXT(ILogonTrigger, Delay),
                                      QOZ_TEXT(ILogonTrigger, UserId)};
constexpr Property kSessionStateChangeTrigger[] = {
    QOZ_TEXT(ISessionStateChangeTrigger, Delay),
    QOZ_TEXT(ISessionStateChangeTrigger, UserId),
    QOZ_COUNT(ISessionStateChangeTrigger, int, StateChange),
};
// Actions have no common table as triggers do, so each action table lists IAction's Id itself.
constexpr Property kExecAction[] = {
    QOZ_TEXT(IAction, Id),
    QOZ_TEXT(IExecAction, Path),
    QOZ_TEXT(IExecAction, Arguments),
    QOZ_TEXT(IExecAction, WorkingDirectory),
};
constexpr Property kComHandlerAction[] = {
    QOZ_TEXT(IAction, Id),
    QOZ_TEXT(IComHandlerAction, ClassId),
    QOZ_TEXT(IComHandlerAction, Data),
};
// Attachments is the one row not built by a macro: a string list handled by PutAttachments and
// GetAttachments.
constexpr Property kEmailAction[] = {
    QOZ_TEXT(IAction, Id),        QOZ_TEXT(IEmailAction, Server),
    QOZ_TEXT(IEmailAction, From), QOZ_TEXT(IEmailAction, ReplyTo),
    QOZ_TEXT(IEmailAction, To),   QOZ_TEXT(IEmailAction, Cc),
    QOZ_TEXT(IEmailAction, Bcc),  QOZ_TEXT(IEmailAction, Subject),
    QOZ_TEXT(IEmailAction, Body), {"Attachments", Type::kTexts, PutAttachments, GetAttachments},
};
constexpr Property kShowMessageAction[] = {
    QOZ_TEXT(IAction, Id),
    QOZ_TEXT(IShowMessageAction, Title),
    QOZ_TEXT(IShowMessageAction, MessageBody),
};

#undef QOZ_TEXT
#undef QOZ_FLAG
#undef QOZ_COUNT

// The properties a trigger of the type has besides the common ones.
std::span<const Property> TriggerProperties(std::int32_t type) {
  // A type with no table, such as TASK_TRIGGER_IDLE, gives an empty span, so only the common
  // trigger properties are found.
  switch (type) {
    case TASK_TRIGGER_EVENT:
      return kEventTrigger;
    case TASK_TRIGGER_TIME:
      return kTimeTrigger;
    case TASK_TRIGGER_DAILY:
      return kDailyTrigger;
    case TASK_TRIGGER_WEEKLY:
      return kWeeklyTrigger;
    case TASK_TRIGGER_MONTHLY:
      return kMonthlyTrigger;
    case TASK_TRIGGER_MONTHLYDOW:
      return kMonthlyDowTrigger;
    case TASK_TRIGGER_REGISTRATION:
      return kRegistrationTrigger;
    case TASK_TRIGGER_BOOT:
      return kBootTrigger;
    case TASK_TRIGGER_LOGON:
      return kLogonTrigger;
    case TASK_TRIGGER_SESSION_STATE_CHANGE:
      return kSessionStateChangeTrigger;
    default:
      return {};
  }
}

std::span<const Property> ActionProperties(std::int32_t type) {
  // A type with no table gives an empty span, so no property at all is found for that action.
  switch (type) {
    case TASK_ACTION_EXEC:
      return kExecAction;
    case TASK_ACTION_COM_HANDLER:
      return kComHandlerAction;
    case TASK_ACTION_SEND_EMAIL:
      return kEmailAction;
    case TASK_ACTION_SHOW_MESSAGE:
      return kShowMessageAction;
    default:
      return {};
  }
}

// Property names are ASCII; the comparison ignores case as the scripting objects do.
bool SameName(std::string_view known, const std::u16string& name) {
  // Lengths must match exactly, and each side is upper-cased in ASCII only. So "userid" matches
  // "UserId", while any non-ASCII unit in name compares unequal.
  if (known.size() != name.size()) return false;
  for (std::size_t i = 0; i < known.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    char k = known[i];
    if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
    // The table char is widened through unsigned char, so the two sides compare as code units.
    if (c != static_cast<unsigned char>(k)) return false;
  }
  return true;
}

// The property of that name an object of the kind (and type) has, or null.
const Property* FindProperty(Kind kind, std::int32_t type, const std::u16string& name) {
  // Up to two tables: the kind's own and, for triggers only, the type-specific one; unused slots
  // stay empty spans.
  std::span<const Property> tables[2];
  switch (kind) {
    case Kind::kRegistrationInfo:
      tables[0] = kRegistrationInfo;
      break;
    case Kind::kPrincipal:
      tables[0] = kPrincipal;
      break;
    case Kind::kSettings:
      tables[0] = kSettings;
      break;
    case Kind::kIdleSettings:
      tables[0] = kIdleSettings;
      break;
    case Kind::kNetworkSettings:
      tables[0] = kNetworkSettings;
      break;
    case Kind::kRepetition:
      tables[0] = kRepetition;
      break;
    case Kind::kTrigger:
      tables[0] = kTriggerCommon;
      tables[1] = TriggerProperties(type);
      break;
    case Kind::kAction:
      tables[0] = ActionProperties(type);
      break;
    // Kinds with no table, such as services, folders, definitions and collections, find nothing.
    default:
      break;
  }
  for (const auto& table : tables)
    for (const Property& property : table)
      if (SameName(property.name, name)) return &property;
  return nullptr;
}

// A property that is an object: the owner's kind, its name, the part's kind and the call
// that gets it.
struct PartProperty {
  Kind owner;
  std::string_view name;
  Kind part;
  // Writes the part's pointer with a reference the caller then owns.
  HRESULT (*get)(IUnknown* owner, IUnknown** part);
};

template <class Owner, class Part, auto Get>
HRESULT GetPart(IUnknown* owner, IUnknown** part) {
  Part* typed = nullptr;
  // The stored IUnknown is cast straight to Owner. This holds because Add receives each Kind's
  // typed pointer, converted on the way in without a query.
  const HRESULT hr = (static_cast<Owner*>(owner)->*Get)(&typed);
  *part = typed;
  return hr;
}

#define QOZ_PART(Owner, OwnerKind, Part, X, PartKind) \
  { Kind::OwnerKind, #X, Kind::PartKind, GetPart<Owner, Part, &Owner::get_##X> }

// The only parts GetObject can reach: a definition's five parts, a settings object's idle and
// network settings, and a trigger's repetition.
constexpr PartProperty kParts[] = {
    QOZ_PART(ITaskDefinition, kDefinition, IRegistrationInfo, RegistrationInfo, kRegistrationInfo),
    QOZ_PART(ITaskDefinition, kDefinition, IPrincipal, Principal, kPrincipal),
    QOZ_PART(ITaskDefinition, kDefinition, ITaskSettings, Settings, kSettings),
    QOZ_PART(ITaskDefinition, kDefinition, ITriggerCollection, Triggers, kTriggers),
    QOZ_PART(ITaskDefinition, kDefinition, IActionCollection, Actions, kActions),
    QOZ_PART(ITaskSettings, kSettings, IIdleSettings, IdleSettings, kIdleSettings),
    QOZ_PART(ITaskSettings, kSettings, INetworkSettings, NetworkSettings, kNetworkSettings),
    QOZ_PART(ITrigger, kTrigger, IRepetitionPattern, Repetition, kRepetition),
};

#undef QOZ_PART

template <class I>
I* As(const Win32TaskScheduler::Object& object) {
  return static_cast<I*>(object.pointer.get());
}

}  // namespace

// objects_ is cleared before the apartment is reset, so every COM object is released while COM is
// still initialized.
Win32TaskScheduler::~Win32TaskScheduler() {
  objects_.clear();
  apartment_.reset();
}

// With no kind given, any live handle matches. A released or never-issued handle, or one of
// another kind, gives null.
Win32TaskScheduler::Object* Win32TaskScheduler::Find(TaskObject handle, std::optional<Kind> kind) {
  const auto found = objects_.find(handle);
  if (found == objects_.end() || (kind && found->second.kind != *kind)) return nullptr;
  return &found->second;
}

// Takes over the caller's reference. Callers pass pointers released from a ComPtr, and Release or
// the destructor drops them.
TaskObject Win32TaskScheduler::Add(Kind kind, IUnknown* pointer, std::int32_t type) {
  // ++next_ gives each object a new number, so a released handle is not reissued.
  const TaskObject handle = ++next_;
  Object& object = objects_[handle];
  object.kind = kind;
  object.type = type;
  *object.pointer.out() = pointer;
  return handle;
}

Result<TaskObject> Win32TaskScheduler::CreateService() {
  // COM is set up on first use and kept for this object's lifetime. If setup failed, every later
  // call reports the same result.
  if (!apartment_) apartment_.emplace();
  if (!apartment_->usable()) return Failed<TaskObject>(apartment_->result());
  ComPtr<ITaskService> service;
  // Only an in-process server is accepted.
  const HRESULT hr = ::CoCreateInstance(__uuidof(::TaskScheduler), nullptr, CLSCTX_INPROC_SERVER,
                                        __uuidof(ITaskService), service.outVoid());
  if (FAILED(hr)) return Failed<TaskObject>(hr);
  // release() hands the reference to Add, so the ComPtr does not drop it.
  return Result<TaskObject>::Success(Add(Kind::kService, service.release()));
}

Status Win32TaskScheduler::Connect(TaskObject handle) {
  // Connect needs a service handle; a connected service is required before NewTask or GetFolder
  // can do useful work.
  const Object* service = Find(handle, Kind::kService);
  if (service == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  // This computer, as the calling thread's user: every argument an empty variant.
  UniqueVariant none;
  const HRESULT hr =
      As<ITaskService>(*service)->Connect(none.get(), none.get(), none.get(), none.get());
  return FAILED(hr) ? FailedStatus(hr) : Status::Success();
}

Result<TaskObject> Win32TaskScheduler::NewTask(TaskObject handle) {
  const Object* service = Find(handle, Kind::kService);
  if (service == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  ComPtr<ITaskDefinition> definition;
  // NewTask's flags are reserved and passed as 0.
  const HRESULT hr = As<ITaskService>(*service)->NewTask(0, definition.out());
  if (FAILED(hr)) return Failed<TaskObject>(hr);
  return Result<TaskObject>::Success(Add(Kind::kDefinition, definition.release()));
}

Result<TaskObject> Win32TaskScheduler::GetFolder(TaskObject handle, const std::u16string& path) {
  const Object* service = Find(handle, Kind::kService);
  if (service == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  const UniqueBstr folderPath(Wide(path));
  ComPtr<ITaskFolder> folder;
  const HRESULT hr = As<ITaskService>(*service)->GetFolder(folderPath.get(), folder.out());
  if (FAILED(hr)) return Failed<TaskObject>(hr);
  return Result<TaskObject>::Success(Add(Kind::kFolder, folder.release()));
}

Result<TaskObject> Win32TaskScheduler::GetObject(TaskObject handle, const std::u16string& name) {
  // Any kind is accepted here; the parts table decides whether that kind has a part of this name.
  const Object* object = Find(handle);
  if (object == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  for (const PartProperty& property : kParts) {
    if (property.owner != object->kind || !SameName(property.name, name)) continue;
    ComPtr<IUnknown> part;  // owned at once, so that a failed call's object goes too
    const HRESULT hr = property.get(object->pointer.get(), part.out());
    if (FAILED(hr)) return Failed<TaskObject>(hr);
    // A success with no part still fails, because a handle must refer to a live object.
    if (!part) return Result<TaskObject>::Failure(taskerr::kFail);
    return Result<TaskObject>::Success(Add(property.part, part.release()));
  }
  return Result<TaskObject>::Failure(taskerr::kUnknownName);
}

Status Win32TaskScheduler::PutProperty(TaskObject handle, const std::u16string& name,
                                       const TaskValue& value) {
  const Object* object = Find(handle);
  // A missing handle is reported as kUnknownName, the same code as a missing property.
  if (object == nullptr) return Status::Failure(taskerr::kUnknownName);
  const Property* property = FindProperty(object->kind, object->type, name);
  if (property == nullptr) return Status::Failure(taskerr::kUnknownName);
  // put reads the value with std::get, so the alternative must match the row's type first. For
  // example, putting a number into Description gives kTypeMismatch.
  if (property->type != TypeOf(value)) return Status::Failure(taskerr::kTypeMismatch);
  const HRESULT hr = property->put(object->pointer.get(), value);
  return FAILED(hr) ? FailedStatus(hr) : Status::Success();
}

Result<TaskValue> Win32TaskScheduler::GetProperty(TaskObject handle, const std::u16string& name) {
  const Object* object = Find(handle);
  if (object == nullptr) return Result<TaskValue>::Failure(taskerr::kUnknownName);
  // Registered tasks have no table. Only Name and Path are readable, in any case; any other name
  // fails with DISP_E_UNKNOWNNAME.
  if (object->kind == Kind::kRegisteredTask) {
    IRegisteredTask* task = As<IRegisteredTask>(*object);
    UniqueBstr text;
    HRESULT hr = DISP_E_UNKNOWNNAME;
    if (SameName("Name", name)) hr = task->get_Name(text.out());
    if (SameName("Path", name)) hr = task->get_Path(text.out());
    if (FAILED(hr)) return Failed<TaskValue>(hr);
    return Result<TaskValue>::Success(FromBstr(text.get()));
  }
  const Property* property = FindProperty(object->kind, object->type, name);
  if (property == nullptr) return Result<TaskValue>::Failure(taskerr::kUnknownName);
  // A default TaskValue holds its first alternative until get replaces it.
  TaskValue value;
  const HRESULT hr = property->get(object->pointer.get(), value);
  if (FAILED(hr)) return Failed<TaskValue>(hr);
  return Result<TaskValue>::Success(std::move(value));
}

// The type is stored with the new object so FindProperty can pick its table. For example, a
// trigger created as TASK_TRIGGER_DAILY later finds DaysInterval.
Result<TaskObject> Win32TaskScheduler::Create(TaskObject handle, std::int32_t type) {
  const Object* collection = Find(handle);
  if (collection == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  if (collection->kind == Kind::kTriggers) {
    ComPtr<ITrigger> trigger;
    const HRESULT hr = As<ITriggerCollection>(*collection)
                           ->Create(static_cast<TASK_TRIGGER_TYPE2>(type), trigger.out());
    if (FAILED(hr)) return Failed<TaskObject>(hr);
    return Result<TaskObject>::Success(Add(Kind::kTrigger, trigger.release(), type));
  }
  if (collection->kind == Kind::kActions) {
    ComPtr<IAction> action;
    const HRESULT hr = As<IActionCollection>(*collection)
                           ->Create(static_cast<TASK_ACTION_TYPE>(type), action.out());
    if (FAILED(hr)) return Failed<TaskObject>(hr);
    return Result<TaskObject>::Success(Add(Kind::kAction, action.release(), type));
  }
  // Any other kind is not a collection.
  return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
}

Result<TaskObject> Win32TaskScheduler::CreateFolder(TaskObject handle, const std::u16string& path) {
  const Object* folder = Find(handle, Kind::kFolder);
  if (folder == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  const UniqueBstr folderPath(Wide(path));
  // The empty variant passes no security descriptor text for the new folder.
  UniqueVariant noSddl;
  ComPtr<ITaskFolder> created;
  const HRESULT hr =
      As<ITaskFolder>(*folder)->CreateFolder(folderPath.get(), noSddl.get(), created.out());
  if (FAILED(hr)) return Failed<TaskObject>(hr);
  return Result<TaskObject>::Success(Add(Kind::kFolder, created.release()));
}

Result<TaskObject> Win32TaskScheduler::RegisterTaskDefinition(
    TaskObject handle, const std::u16string& path, TaskObject definitionHandle, std::int32_t flags,
    const std::optional<std::u16string>& userId, const std::optional<std::u16string>& password,
    std::int32_t logonType, const std::optional<std::u16string>& sddl) {
  const Object* folder = Find(handle, Kind::kFolder);
  const Object* definition = Find(definitionHandle, Kind::kDefinition);
  if (folder == nullptr || definition == nullptr)
    return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  const UniqueBstr taskPath(Wide(path));
  // What is omitted stays an empty variant.
  UniqueVariant user;
  UniqueVariant secret;
  UniqueVariant descriptor;
  // Each optional becomes a BSTR variant only when present, so an absent password stays an empty
  // variant rather than an empty string.
  if (userId) PutText(user, *userId);
  if (password) PutText(secret, *password);
  if (sddl) PutText(descriptor, *sddl);
  ComPtr<IRegisteredTask> task;
  const HRESULT hr = As<ITaskFolder>(*folder)->RegisterTaskDefinition(
      taskPath.get(), As<ITaskDefinition>(*definition), flags, user.get(), secret.get(),
      static_cast<TASK_LOGON_TYPE>(logonType), descriptor.get(), task.out());
  if (FAILED(hr)) return Failed<TaskObject>(hr);
  // The registered task becomes a handle the caller must Release like any other.
  return Result<TaskObject>::Success(Add(Kind::kRegisteredTask, task.release()));
}

Result<TaskObject> Win32TaskScheduler::GetTask(TaskObject handle, const std::u16string& path) {
  const Object* folder = Find(handle, Kind::kFolder);
  if (folder == nullptr) return Result<TaskObject>::Failure(taskerr::kInvalidArgument);
  const UniqueBstr taskPath(Wide(path));
  ComPtr<IRegisteredTask> task;
  const HRESULT hr = As<ITaskFolder>(*folder)->GetTask(taskPath.get(), task.out());
  if (FAILED(hr)) return Failed<TaskObject>(hr);
  return Result<TaskObject>::Success(Add(Kind::kRegisteredTask, task.release()));
}

Result<std::vector<std::u16string>> Win32TaskScheduler::GetTasks(TaskObject handle,
                                                                 std::int32_t flags) {
  using R = Result<std::vector<std::u16string>>;
  const Object* folder = Find(handle, Kind::kFolder);
  if (folder == nullptr) return R::Failure(taskerr::kInvalidArgument);
  ComPtr<IRegisteredTaskCollection> tasks;
  HRESULT hr = As<ITaskFolder>(*folder)->GetTasks(flags, tasks.out());
  if (FAILED(hr)) return Failed<std::vector<std::u16string>>(hr);
  LONG count = 0;
  if (hr = tasks->get_Count(&count); FAILED(hr)) return Failed<std::vector<std::u16string>>(hr);
  std::vector<std::u16string> names;
  // Task Scheduler collections are indexed from 1, so the loop runs from 1 through count with a
  // VT_I4 index variant.
  for (LONG i = 1; i <= count; ++i) {
    UniqueVariant index;
    index.get().vt = VT_I4;
    index.get().lVal = i;
    ComPtr<IRegisteredTask> task;
    if (hr = tasks->get_Item(index.get(), task.out()); FAILED(hr))
      return Failed<std::vector<std::u16string>>(hr);
    UniqueBstr name;
    // Any failing item ends the listing, and the names gathered so far are discarded.
    if (hr = task->get_Name(name.out()); FAILED(hr)) return Failed<std::vector<std::u16string>>(hr);
    names.push_back(FromBstr(name.get()));
  }
  return R::Success(std::move(names));
}

Result<std::vector<std::u16string>> Win32TaskScheduler::GetFolders(TaskObject handle) {
  using R = Result<std::vector<std::u16string>>;
  const Object* folder = Find(handle, Kind::kFolder);
  if (folder == nullptr) return R::Failure(taskerr::kInvalidArgument);
  ComPtr<ITaskFolderCollection> folders;
  // Lists each subfolder's path, where GetTasks lists task names; the flags argument is reserved
  // and passed as 0.
  HRESULT hr = As<ITaskFolder>(*folder)->GetFolders(0, folders.out());
  if (FAILED(hr)) return Failed<std::vector<std::u16string>>(hr);
  LONG count = 0;
  if (hr = folders->get_Count(&count); FAILED(hr)) return Failed<std::vector<std::u16string>>(hr);
  std::vector<std::u16string> paths;
  for (LONG i = 1; i <= count; ++i) {
    UniqueVariant index;
    index.get().vt = VT_I4;
    index.get().lVal = i;
    ComPtr<ITaskFolder> sub;
    if (hr = folders->get_Item(index.get(), sub.out()); FAILED(hr))
      return Failed<std::vector<std::u16string>>(hr);
    UniqueBstr path;
    if (hr = sub->get_Path(path.out()); FAILED(hr)) return Failed<std::vector<std::u16string>>(hr);
    paths.push_back(FromBstr(path.get()));
  }
  return R::Success(std::move(paths));
}

Status Win32TaskScheduler::DeleteTask(TaskObject handle, const std::u16string& name) {
  const Object* folder = Find(handle, Kind::kFolder);
  if (folder == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  const UniqueBstr taskName(Wide(name));
  // DeleteTask's flags are reserved and passed as 0.
  const HRESULT hr = As<ITaskFolder>(*folder)->DeleteTask(taskName.get(), 0);
  return FAILED(hr) ? FailedStatus(hr) : Status::Success();
}

Status Win32TaskScheduler::DeleteFolder(TaskObject handle, const std::u16string& path) {
  const Object* folder = Find(handle, Kind::kFolder);
  if (folder == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  const UniqueBstr folderPath(Wide(path));
  const HRESULT hr = As<ITaskFolder>(*folder)->DeleteFolder(folderPath.get(), 0);
  return FAILED(hr) ? FailedStatus(hr) : Status::Success();
}

Status Win32TaskScheduler::Run(TaskObject handle, const std::u16string& parameters) {
  const Object* task = Find(handle, Kind::kRegisteredTask);
  if (task == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  UniqueVariant arguments;
  // An empty parameter string stays an empty variant, so no parameters are sent rather than one
  // empty parameter.
  if (!parameters.empty()) PutText(arguments, parameters);
  ComPtr<IRunningTask> running;  // released at once
  const HRESULT hr = As<IRegisteredTask>(*task)->Run(arguments.get(), running.out());
  return FAILED(hr) ? FailedStatus(hr) : Status::Success();
}

Status Win32TaskScheduler::RunEx(TaskObject handle, const std::u16string& parameters,
                                 std::int32_t flags, std::int32_t sessionId,
                                 const std::u16string& user) {
  const Object* task = Find(handle, Kind::kRegisteredTask);
  if (task == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  UniqueVariant arguments;
  if (!parameters.empty()) PutText(arguments, parameters);
  UniqueBstr account;
  // An empty user leaves the BSTR null, so no account is named.
  if (!user.empty()) *account.out() = ::SysAllocString(Wide(user));
  ComPtr<IRunningTask> running;  // released at once
  const HRESULT hr = As<IRegisteredTask>(*task)->RunEx(arguments.get(), flags, sessionId,
                                                       account.get(), running.out());
  return FAILED(hr) ? FailedStatus(hr) : Status::Success();
}

Status Win32TaskScheduler::Stop(TaskObject handle) {
  const Object* task = Find(handle, Kind::kRegisteredTask);
  if (task == nullptr) return Status::Failure(taskerr::kInvalidArgument);
  // Stop's flags are reserved and passed as 0.
  const HRESULT hr = As<IRegisteredTask>(*task)->Stop(0);
  return FAILED(hr) ? FailedStatus(hr) : Status::Success();
}

// Erasing drops this handle's reference; an unknown handle is ignored. Parts obtained through it
// keep their own handles and references.
void Win32TaskScheduler::Release(TaskObject object) { objects_.erase(object); }

}  // namespace qoz::win32
