// The host's network manager of the remote tax service. The library names each request by its
// code ("NR005" to "NR038"), hands over a JSON text and reads a JSON text back; connection,
// envelope and authentication are the host's. Called only from the host's thread.
#pragma once

#include <cstdint>

#include "../platform/p_Object.h"
#include "f_ErrorInfoIntf.h"

namespace tarnwick {

// One request of the remote service, made by INetManager::NewRequest. No identifier is given by
// the host; this one is our host's.
struct INetRequest : IInterface {
  static constexpr TGUID IID = GuidFromText("{22D94554-B3D0-48F6-85E5-6C9A22CFC94D}");
  using Parent = IInterface;

  // The reply body, JSON text; empty until the request was answered.
  virtual void GetResponse(WideString& out) = 0;
  // The request body, JSON text.
  virtual void SetRequestData(const WideString& text) = 0;
};

struct INetManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{AFE0DE50-13C0-40D2-8625-BAEDA0A46CBF}");
  using Parent = IInterface;

  // The reason of the last failed call.
  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  // Sends and waits. 0: answered, the reply is in the request; any other value: failed.
  virtual int32_t SendRequest(INetRequest* request) = 0;
  // An empty request for the service function of that code.
  virtual void NewRequest(const WideString& code, INetRequest** out) = 0;
  // The handle of a new request group.
  virtual int32_t NewBatch() = 0;
  // 0: queued for sending without waiting; any other value: failed.
  virtual int32_t AddToBatch(int32_t handle, INetRequest* request) = 0;
  // Other than 0: failed. A request handed out (*out not nil) is one answered request of the
  // group; a call may hand out none and only wait. pending other than 0: more answers will
  // come; 0 once every request of the group has been handed out.
  virtual int32_t GetBatchReply(int32_t handle, INetRequest** out, int32_t& pending) = 0;
  // Releases the group and what it holds. Every handle is accepted, 0 included.
  virtual void FreeBatch(int32_t handle) = 0;
};

}  // namespace tarnwick
