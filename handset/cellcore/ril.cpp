// The radio interface layer ("ril.dll"): each open radio interface has a
// thread that answers its requests, in order, through the result callback.
// Answers come from the simulated SIM and radio: the subscriber number is the
// profile's "phone.number", the user identity its "imsi".
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "handset.h"
#include "internal.h"
#include "ril.h"
#include "sim_store.h"

namespace {

enum class Request { SubscriberNumbers, UserIdentity, CellTower };

struct Radio {
  RILRESULTCALLBACK result = nullptr;
  DWORD param = 0;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::pair<HRESULT, Request>> queue;
  bool stopping = false;
  bool detached = false;  // closed from its own thread: the thread frees it
  std::thread worker;
};

struct Radios {
  std::mutex lock;
  std::map<uintptr_t, Radio*> open;
  uintptr_t nextHandle = 0x7100;
  HRESULT nextCommand = 1;
};

// A plain static: the library is loaded and freed by name, and what it
// allocated must not outlive it. Radios are closed before it is freed.
Radios& radios() {
  static Radios r;
  return r;
}

std::string profile(const char* key, const char* fallback) {
  std::string v = hs::profile(key);
  return v.empty() ? fallback : v;
}

void answer(Radio& radio, HRESULT id, Request request) {
  if (!hssim::present() && request != Request::CellTower) {
    radio.result(RIL_RESULT_ERROR, id, nullptr, 0, radio.param);
    return;
  }
  switch (request) {
    case Request::SubscriberNumbers: {
      RILSUBSCRIBERINFO info{};
      info.cbSize = sizeof info;
      info.dwParams = RIL_PARAM_SI_ADDRESS;
      info.raAddress.cbSize = sizeof info.raAddress;
      info.raAddress.dwParams = RIL_PARAM_A_TYPE | RIL_PARAM_A_NUMPLAN | RIL_PARAM_A_ADDRESS;
      info.raAddress.dwType = RIL_ADDRTYPE_NATIONAL;
      info.raAddress.dwNumPlan = RIL_NUMPLAN_TELEPHONE;
      hs::u16copy(info.raAddress.wszAddress, MAXLENGTH_ADDRESS,
                  hs::utf8ToUtf16(profile("phone.number", "01012345678")).c_str());
      radio.result(RIL_RESULT_OK, id, &info, sizeof info, radio.param);
      break;
    }
    case Request::UserIdentity: {
      std::string imsi = profile("imsi", "450051234567890");
      radio.result(RIL_RESULT_OK, id, imsi.c_str(), static_cast<DWORD>(imsi.size() + 1), radio.param);
      break;
    }
    case Request::CellTower: {
      RILCELLTOWERINFO cell{};
      cell.cbSize = sizeof cell;
      cell.dwParams = 0xF;
      cell.dwMobileCountryCode = 450;
      cell.dwMobileNetworkCode = 5;
      cell.dwLocationAreaCode = 1;
      cell.dwCellID = 1;
      radio.result(RIL_RESULT_OK, id, &cell, sizeof cell, radio.param);
      break;
    }
  }
}

void serve(Radio* radio) {
  bool own;
  {
    std::unique_lock<std::mutex> g(radio->lock);
    for (;;) {
      radio->wake.wait(g, [&] { return radio->stopping || !radio->queue.empty(); });
      if (radio->queue.empty()) break;
      auto next = radio->queue.front();
      radio->queue.pop_front();
      g.unlock();
      answer(*radio, next.first, next.second);
      g.lock();
    }
    own = radio->detached;
  }
  if (own) delete radio;
}

HRESULT ask(HRIL ril, Request request) {
  Radios& r = radios();
  Radio* radio;
  HRESULT id;
  {
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.open.find(reinterpret_cast<uintptr_t>(ril));
    if (it == r.open.end()) return E_INVALIDARG;
    radio = it->second;
    id = r.nextCommand;
    // Command ids are positive (negative values are errors) and wrap back to 1.
    r.nextCommand = id == INT32_MAX ? 1 : id + 1;
    std::lock_guard<std::mutex> q(radio->lock);
    radio->queue.emplace_back(id, request);
    // Woken while the radio is still listed: once the lock is left, a close
    // on another thread may free it.
    radio->wake.notify_one();
  }
  return id;
}

}  // namespace

extern "C" {

HRESULT RIL_Initialize(DWORD, RILRESULTCALLBACK result, RILNOTIFYCALLBACK, DWORD, DWORD param, HRIL* ril) {
  if (!result || !ril) return E_INVALIDARG;
  auto* radio = new Radio;
  radio->result = result;
  radio->param = param;
  radio->worker = std::thread(serve, radio);
  Radios& r = radios();
  std::lock_guard<std::mutex> g(r.lock);
  uintptr_t h = r.nextHandle;
  r.nextHandle += 4;
  r.open[h] = radio;
  *ril = reinterpret_cast<HRIL>(h);
  return S_OK;
}

HRESULT RIL_Deinitialize(HRIL ril) {
  Radios& r = radios();
  Radio* radio;
  {
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.open.find(reinterpret_cast<uintptr_t>(ril));
    if (it == r.open.end()) return E_INVALIDARG;
    radio = it->second;
    r.open.erase(it);
  }
  if (radio->worker.get_id() == std::this_thread::get_id()) {
    // Closed from inside its own callback: the thread ends by itself.
    std::lock_guard<std::mutex> g(radio->lock);
    radio->stopping = radio->detached = true;
    radio->queue.clear();  // the caller may free what the callback uses once this returns
    radio->worker.detach();
    return S_OK;
  }
  {
    std::lock_guard<std::mutex> g(radio->lock);
    radio->stopping = true;
  }
  radio->wake.notify_one();
  radio->worker.join();
  delete radio;
  return S_OK;
}

HRESULT RIL_GetSubscriberNumbers(HRIL ril) { return ask(ril, Request::SubscriberNumbers); }
HRESULT RIL_GetUserIdentity(HRIL ril) { return ask(ril, Request::UserIdentity); }
HRESULT RIL_GetCellTowerInfo(HRIL ril) { return ask(ril, Request::CellTower); }

}  // extern "C"
