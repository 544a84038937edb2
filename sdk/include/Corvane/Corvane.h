// Everything a program of the SDK includes.
#pragma once

#include "Corvane/BasePtr.h"
#include "Corvane/Camera.h"
#include "Corvane/CameraBase.h"
#include "Corvane/CameraList.h"
#include "Corvane/CameraPtr.h"
#include "Corvane/CorvaneDefs.h"
#include "Corvane/CorvaneVersion.h"
#include "Corvane/EventHandler.h"
#include "Corvane/Exception.h"
#include "Corvane/GenICam/gcstring.h"
#include "Corvane/LibraryVersion.h"
#include "Corvane/LoggingEventHandler.h"
#include "Corvane/System.h"
#include "Corvane/TransportLayer.h"
#include "Corvane/SystemPtr.h"
