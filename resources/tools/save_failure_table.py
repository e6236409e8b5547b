# A failed save in the words every program that saves uses: German, English, Italian,
# French. A program puts these rows at its own base number (rows(base)), in the order of
# common::SaveText; the English texts are the wording of common::saveTextEnglish, which a
# test compares.

TEXTS = [
("%1 kann nicht geschrieben werden", "%1 cannot be written", "%1 non si può scrivere", "%1 ne peut pas être écrit"),
("%1 kann die alte Datei nicht ersetzen", "%1 cannot replace the old file", "%1 non può sostituire il vecchio file", "%1 ne peut pas remplacer l'ancien fichier"),
("%1 kann nicht bewahrt werden, während die anderen ersetzt werden", "%1 cannot be kept while the others are replaced", "%1 non si può conservare mentre gli altri vengono sostituiti", "%1 ne peut pas être conservé pendant le remplacement des autres"),
("%1 kann nicht gespeichert werden", "%1 cannot be saved", "%1 non si può salvare", "%1 ne peut pas être enregistré"),
("keine Schreibrechte dort", "no permission to write there", "nessun permesso di scrittura lì", "pas le droit d'écrire à cet endroit"),
("der Datenträger ist voll", "the disk is full", "il disco è pieno", "le disque est plein"),
("der Datenträger ist schreibgeschützt", "the disk is read-only", "il disco è protetto da scrittura", "le disque est en lecture seule"),
("ein Ordner dieses Namens ist im Weg", "a folder of that name is in the way", "una cartella con quel nome è d'intralcio", "un dossier de ce nom gêne"),
("der Ordner existiert nicht", "the folder does not exist", "la cartella non esiste", "le dossier n'existe pas"),
("der Name ist zu lang", "the name is too long", "il nome è troppo lungo", "le nom est trop long"),
("der Datenträger meldet einen Fehler", "the disk reports an error", "il disco segnala un errore", "le disque signale une erreur"),
("Systemfehler %1", "system error %1", "errore di sistema %1", "erreur système %1"),
]


def rows(base):
    """The rows of a program's text table from base on."""
    return [(base + i,) + row for i, row in enumerate(TEXTS)]
