// strings: see the header.
