// watchdog: see the header.
