#!/usr/bin/python3
# A stand-in for the desktop's notification service on the session bus: it
# answers as a real one would and writes each call to LOG, one line each:
#   notify REPLACES_ID|SUMMARY|BODY -> ID     close ID
# and "Ready" once it owns its name. (Debian's python3 with python3-dbus
# and python3-gi: a pyenv python has neither.)
#   notification_server.py LOG
import sys

import dbus
import dbus.service
import dbus.mainloop.glib
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = log
        self.last = 0

    def write(self, line):
        self.log.write(line + "\n")
        self.log.flush()

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        if replaces:
            id = replaces
        else:
            self.last += 1
            id = self.last
        self.write("notify %d|%s|%s -> %d" % (replaces, summary, body, id))
        return id

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, id):
        self.write("close %d" % id)

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("stand-in", "tests", "1", "1.2")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = open(sys.argv[1], "a")
    server = Server(bus, log)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    server.write("Ready")
    GLib.MainLoop().run()
    del name


main()
