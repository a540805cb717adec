// Interim: the handler interface's destructor, until the dispatcher on the event loop lands here.
#include "platform/AsyncDispatch.h"

IAsyncDispatchHandler::~IAsyncDispatchHandler() = default;
