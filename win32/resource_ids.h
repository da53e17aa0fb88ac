// Resource IDs of the pictures the Win32 windows show (win32/win32.rc).
#pragma once

#define IDB_LOGO 201
#define IDB_INVITATION 202
