// Settings and source-location texts of the GenICam utility layer.
#pragma once

// The GenICam cache keeps its files in a temporary file while they are written.
#define USE_TEMP_CACHE_FILE 1

#define __LINE_STR__ "242"
#define __LOCATION__ "..\\..\\include\\CorvGenApi\\GCUtilities(243)"
#define __WARN__ "..\\..\\include\\CorvGenApi\\GCUtilities(247) : WARNING : "
#define __ERR__ "..\\..\\include\\CorvGenApi\\GCUtilities(248) : ERROR : "
#define __TODO__ "..\\..\\include\\CorvGenApi\\GCUtilities(249) : TBD : "
