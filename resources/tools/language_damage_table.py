# A damaged copy of a language file in the data folder, in the words every program uses:
# German, English, Italian, French. A program puts these rows at its own base number
# (rows(base)), in the order of common::LanguageFileDamage after None: unreadable, a bad
# line, a missing text. %1 is the damaged file, %2 the line or text number.

TEXTS = [
('Die Sprachdatei %1 kann nicht gelesen werden; die mitgelieferte wird verwendet.', 'The language file %1 cannot be read; the shipped one is used instead.', 'Il file di lingua %1 non può essere letto; si usa quello fornito.', 'Le fichier de langue %1 ne peut pas être lu ; celui livré avec le programme est utilisé.'),
('Zeile %2 der Sprachdatei %1 ist beschädigt; die mitgelieferte wird verwendet.', 'Line %2 of the language file %1 is damaged; the shipped one is used instead.', 'La riga %2 del file di lingua %1 è danneggiata; si usa quello fornito.', 'La ligne %2 du fichier de langue %1 est endommagée ; celui livré avec le programme est utilisé.'),
('In der Sprachdatei %1 fehlt Text %2; die mitgelieferte wird verwendet.', 'The language file %1 lacks text %2; the shipped one is used instead.', 'Nel file di lingua %1 manca il testo %2; si usa quello fornito.', 'Il manque le texte %2 dans le fichier de langue %1 ; celui livré avec le programme est utilisé.'),
]


def rows(base):
    """The rows of a program's text table from base on."""
    return [(base + i,) + row for i, row in enumerate(TEXTS)]
