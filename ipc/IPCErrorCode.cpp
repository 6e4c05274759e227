#include "ipc/IPCErrorCode.h"

namespace Velkaro::IPC
{

const IPCErrorCode kIPCNoError(IPCErrorCode::NoError);

} // namespace Velkaro::IPC
