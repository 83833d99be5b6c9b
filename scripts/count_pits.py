#!/usr/bin/env python3
"""Closed pits of a solve: cells lower than all eight neighbours, per 1000 inner cells, and the
relief in scene units, from the height.f32 and result.json that `geolume solve --dump DIR` wrote.

    python3 scripts/count_pits.py DIR [DIR ...]
"""
import json
import sys

import numpy as np


def pits(folder):
    result = json.load(open(folder + '/result.json'))
    n = result['resolution']
    h = np.fromfile(folder + '/height.f32', dtype='<f4').reshape(n, n)
    inner = h[1:-1, 1:-1]
    lowest = np.ones(inner.shape, dtype=bool)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            if dx or dy:
                lowest &= inner < h[1 + dy:n - 1 + dy, 1 + dx:n - 1 + dx]
    relief = float(h.max() - h.min()) * result['size'] / (n - 1)
    return lowest.sum() * 1000.0 / inner.size, relief


if __name__ == '__main__':
    for folder in sys.argv[1:]:
        per1000, relief = pits(folder)
        print('%s: %.1f pits per 1000 cells, relief %.0f scene units' % (folder, per1000, relief))
