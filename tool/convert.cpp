// Title-to-file-name conversion.
