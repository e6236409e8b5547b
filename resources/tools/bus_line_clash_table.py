# A bus line read from the general preferences that the link cannot serve, in the words every
# program with a bus link uses: German, English, Italian, French. A program puts these rows at
# its own base number (rows(base)), in the order of buslink::BusLineClash::Kind: a line the
# command station does not carry (%1 line, %2 port), a line on the SX bus of another (%3 that
# line). The preferences keep the line as written.

TEXTS = [
('Einstellungen: Bus %1 an Com %2 wird nicht bedient, die Zentrale führt nur Bus 0 und 1 (in der Datei belassen)', 'Settings: bus %1 on Com %2 is not served, the command station carries bus 0 and 1 only (left in the file)', 'Impostazioni: il bus %1 su Com %2 non è servito, la centrale gestisce solo i bus 0 e 1 (lasciato nel file)', "Paramètres : le bus %1 sur Com %2 n'est pas servi, la centrale ne gère que les bus 0 et 1 (laissé dans le fichier)"),
('Einstellungen: Bus %1 an Com %2 liest denselben SX-Bus wie Bus %3 (in der Datei belassen)', 'Settings: bus %1 on Com %2 reads the same SX bus as bus %3 (left in the file)', 'Impostazioni: il bus %1 su Com %2 legge lo stesso bus SX del bus %3 (lasciato nel file)', 'Paramètres : le bus %1 sur Com %2 lit le même bus SX que le bus %3 (laissé dans le fichier)'),
]


def rows(base):
    """The rows of a program's text table from base on."""
    return [(base + i,) + row for i, row in enumerate(TEXTS)]
