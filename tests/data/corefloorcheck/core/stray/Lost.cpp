// A folder without a floor: refused until it gets one.
