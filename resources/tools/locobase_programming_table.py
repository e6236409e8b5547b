# Texts of the loco database program's decoder programming: number, German, English,
# Italian, French.
#
# UI_TEXTS go into the program's language file "RorOD_V4.Lang_XX" beside the rows of
# locobase_language_table.py; PROG_TEXTS make the programming file "RorOD_Prog_V4.Lang_XX".
# Texts are used as written, blanks included: the program joins some of them
# ("Parameter " + "lesen").

UI_TEXTS = [
# Buttons and their tips.
(47, "lesen", "read", "leggi", "lire"),
(48, "Adresse und Einstellungen aus dem SX1-Decoder lesen", "Read the address and settings from the SX1 decoder", "Leggi indirizzo e impostazioni dal decoder SX1", "Lire l'adresse et les réglages du décodeur SX1"),
(49, "schreiben", "write", "scrivi", "écrire"),
(50, "Adresse und Einstellungen in den SX1-Decoder schreiben", "Write the address and settings to the SX1 decoder", "Scrivi indirizzo e impostazioni nel decoder SX1", "Écrire l'adresse et les réglages dans le décodeur SX1"),
(62, "Erweiterte Einstellungen aus dem SX1-Decoder lesen", "Read the extended settings from the SX1 decoder", "Leggi le impostazioni estese dal decoder SX1", "Lire les réglages étendus du décodeur SX1"),
(64, "Erweiterte Einstellungen in den SX1-Decoder schreiben", "Write the extended settings to the SX1 decoder", "Scrivi le impostazioni estese nel decoder SX1", "Écrire les réglages étendus dans le décodeur SX1"),
# Messages of the programming sequences.
(163, "Fehler: ", "Error: ", "Errore: ", "Erreur : "),
(164, " ist ungültig.", " is not valid.", " non è valido.", " n'est pas valide."),
(166, "die Zentrale geht nicht in den Programmiermodus.", "the command station does not enter programming mode.", "la centrale non entra in modalità di programmazione.", "la centrale ne passe pas en mode programmation."),
(167, "Die Zentrale antwortet nicht rechtzeitig. Schritt", "The command station does not answer in time. Stage", "La centrale non risponde in tempo. Passo", "La centrale ne répond pas à temps. Étape"),
(214, "SX1-Decoder ", "SX1 decoder ", "Decoder SX1 ", "Décodeur SX1 "),
(217, "Lesen angefordert", "Read requested", "Lettura richiesta", "Lecture demandée"),
(218, "Zentrale ist im Programmiermodus", "Command station is in programming mode", "La centrale è in modalità di programmazione", "La centrale est en mode programmation"),
(219, "Decoder wird gelesen", "Reading the decoder", "Lettura del decoder", "Lecture du décodeur"),
(220, "Werte werden übernommen", "Taking the values", "Acquisizione dei valori", "Reprise des valeurs"),
(221, "Decoder wird beschrieben", "Writing the decoder", "Scrittura del decoder", "Écriture du décodeur"),
(222, "Warten auf die Zentrale", "Waiting for the command station", "Attesa della centrale", "Attente de la centrale"),
(223, "Bitte warten ...", "Please wait ...", "Attendere prego ...", "Veuillez patienter ..."),
(224, "Programmiermodus wird eingeschaltet", "Switching to programming mode", "Attivazione della modalità di programmazione", "Passage en mode programmation"),
(225, "Der Decoder meldet eine Adresse über 111.", "The decoder reports an address above 111.", "Il decoder riporta un indirizzo superiore a 111.", "Le décodeur indique une adresse supérieure à 111."),
(270, "Erweiterte Einstellungen lesen", "Reading the extended settings", "Lettura delle impostazioni estese", "Lecture des réglages étendus"),
# The programming panel.
(310, "Parameter ", "Parameter ", "Parametro ", "Paramètre "),
(311, "Der Wert ist ungültig.", "The value is not valid.", "Il valore non è valido.", "La valeur n'est pas valide."),
(312, "Höchster Wert: ", "Highest value: ", "Valore massimo: ", "Valeur maximale : "),
(313, ":", ":", ":", " :"),
(316, "Lesen", "Read", "Leggi", "Lire"),
(317, "Schreiben", "Write", "Scrivi", "Écrire"),
(318, "Wert", "Value", "Valore", "Valeur"),
(319, "Bereich", "Range", "Campo", "Plage"),
(320, "Parameter-Tabelle", "Parameter table", "Tabella parametri", "Tableau des paramètres"),
(321, "Die Adresse aus dem Decoder lesen", "Read the address from the decoder", "Leggi l'indirizzo dal decoder", "Lire l'adresse du décodeur"),
(322, "Die Adresse in den Decoder schreiben", "Write the address to the decoder", "Scrivi l'indirizzo nel decoder", "Écrire l'adresse dans le décodeur"),
(323, "Den gewählten Parameter aus dem Decoder lesen", "Read the selected parameter from the decoder", "Leggi il parametro scelto dal decoder", "Lire le paramètre choisi du décodeur"),
(324, "Den Wert in den gewählten Parameter schreiben", "Write the value to the selected parameter", "Scrivi il valore nel parametro scelto", "Écrire la valeur dans le paramètre choisi"),
(325, "Die Tabelle aller SX2-Parameter öffnen oder schließen", "Open or close the table of all SX2 parameters", "Apri o chiudi la tabella di tutti i parametri SX2", "Ouvrir ou fermer le tableau de tous les paramètres SX2"),
(326, "Der SX2-Parameter, der gelesen oder geschrieben wird", "The SX2 parameter to read or write", "Il parametro SX2 da leggere o scrivere", "Le paramètre SX2 à lire ou écrire"),
(327, "Der Wert des Parameters (0 bis 255)", "The parameter's value (0 to 255)", "Il valore del parametro (da 0 a 255)", "La valeur du paramètre (0 à 255)"),
(328, "Alle gespeicherten Werte in den Decoder schreiben", "Write every stored value to the decoder", "Scrivi tutti i valori memorizzati nel decoder", "Écrire toutes les valeurs enregistrées dans le décodeur"),
(329, "Decoder auf Werkseinstellungen zurücksetzen", "Reset the decoder to its factory settings", "Riporta il decoder alle impostazioni di fabbrica", "Remettre le décodeur aux réglages d'usine"),
(330, "Alle Parameter aus dem Decoder lesen", "Read every parameter from the decoder", "Leggi tutti i parametri dal decoder", "Lire tous les paramètres du décodeur"),
(331, "Die Funktionszuordnung öffnen oder schließen", "Open or close the function mapping", "Apri o chiudi l'assegnazione delle funzioni", "Ouvrir ou fermer l'affectation des fonctions"),
(332, "Die gelesenen Werte als gespeicherte Werte übernehmen", "Take the values read as the stored values", "Adotta i valori letti come valori memorizzati", "Reprendre les valeurs lues comme valeurs enregistrées"),
(333, "Die geänderten Zuordnungen in den Decoder schreiben", "Write the changed mappings to the decoder", "Scrivi le assegnazioni modificate nel decoder", "Écrire les affectations modifiées dans le décodeur"),
(334, "Zentrale", "Command station", "Centrale", "Centrale"),
(335, "Die Zentrale antwortet nicht. Bitte Verbindung und Einstellungen prüfen.", "The command station does not answer. Please check the link and the settings.", "La centrale non risponde. Controllare il collegamento e le impostazioni.", "La centrale ne répond pas. Veuillez vérifier la liaison et les réglages."),
(336, "Die Gleisspannung ist eingeschaltet.", "The track power is on.", "La tensione del binario è inserita.", "La tension de la voie est enclenchée."),
(337, "Zum Programmieren wird sie ausgeschaltet. Fortfahren?", "It is switched off for programming. Go on?", "Per programmare viene disinserita. Continuare?", "Elle est coupée pour la programmation. Continuer ?"),
(338, "Die Zentrale ist nicht bereit.", "The command station is not ready.", "La centrale non è pronta.", "La centrale n'est pas prête."),
(339, "Der Wert ist zu groß.", "The value is too large.", "Il valore è troppo grande.", "La valeur est trop grande."),
(343, "Für dieses Decoderformat gibt es keine Programmierung über die Zentrale.", "This decoder format cannot be programmed through the command station.", "Questo formato di decoder non si programma tramite la centrale.", "Ce format de décodeur ne se programme pas par la centrale."),
(346, "Die Adresse im Decoder weicht von der Adresse der Lok ab. Die Adresse des Decoders übernehmen?", "The decoder's address differs from the loco's. Take the decoder's address?", "L'indirizzo del decoder differisce da quello della locomotiva. Adottare l'indirizzo del decoder?", "L'adresse du décodeur diffère de celle de la locomotive. Reprendre l'adresse du décodeur ?"),
(360, "Die Konfigurationsvariable (CV), die gelesen oder geschrieben wird", "The configuration variable (CV) to read or write", "La variabile di configurazione (CV) da leggere o scrivere", "La variable de configuration (CV) à lire ou écrire"),
]


def _group(number, name, maximum, default):
    """The three definition entries of one parameter: name, maximum, default."""
    n = f"{number:03d}"
    return [(f"{n}  0  {name[0]}", f"{n}  0  {name[1]}", f"{n}  0  {name[2]}", f"{n}  0  {name[3]}"),
            (f"{n}  1  {maximum}",) * 4,
            (f"{n}  2  {default}",) * 4]


# SX2 parameters: number, names, maximum, default.
_SX2 = [
    (1, ("Adresse (Einer und Zehner)", "Address (units and tens)", "Indirizzo (unità e decine)", "Adresse (unités et dizaines)"), 99, 3),
    (2, ("Adresse (Hunderter und Tausender)", "Address (hundreds and thousands)", "Indirizzo (centinaia e migliaia)", "Adresse (centaines et milliers)"), 99, 0),
    (3, ("Anfahrverzögerung", "Acceleration", "Accelerazione", "Accélération"), 7, 4),
    (4, ("Bremsverzögerung", "Braking", "Frenatura", "Freinage"), 7, 4),
    (5, ("Höchstgeschwindigkeit", "Top speed", "Velocità massima", "Vitesse maximale"), 127, 127),
    (6, ("Anfahrspannung", "Starting voltage", "Tensione di avvio", "Tension de démarrage"), 63, 1),
    (7, ("Mittengeschwindigkeit", "Middle speed", "Velocità media", "Vitesse moyenne"), 127, 0),
    (8, ("Motorfrequenz", "Motor frequency", "Frequenza motore", "Fréquence du moteur"), 3, 0),
    (9, ("Lastregelung", "Load control", "Regolazione del carico", "Régulation de charge"), 15, 8),
    (10, ("Regelintervall", "Control interval", "Intervallo di regolazione", "Intervalle de régulation"), 15, 4),
    (11, ("Fahrstufen", "Speed steps", "Gradini di velocità", "Crans de vitesse"), 1, 1),
    (12, ("Fahrtrichtung umkehren", "Reverse direction", "Inverti direzione", "Inverser le sens"), 1, 0),
    (13, ("Rangiergang", "Shunting speed", "Marcia di manovra", "Vitesse de manœuvre"), 127, 40),
    (14, ("Bremsstrecke", "Braking distance", "Distanza di frenata", "Distance de freinage"), 255, 0),
    (15, ("Analogbetrieb", "Analogue operation", "Funzionamento analogico", "Fonctionnement analogique"), 1, 1),
    (16, ("Lichtdimmung", "Light dimming", "Attenuazione luci", "Atténuation des feux"), 15, 15),
    (20, ("Zweitadresse", "Second address", "Secondo indirizzo", "Deuxième adresse"), 99, 0),
    (21, ("Zweitadresse (Hunderter)", "Second address (hundreds)", "Secondo indirizzo (centinaia)", "Deuxième adresse (centaines)"), 99, 0),
    (22, ("Funktionen der Zweitadresse", "Functions of the second address", "Funzioni del secondo indirizzo", "Fonctions de la deuxième adresse"), 255, 0),
    (23, ("Blinktakt", "Flashing rate", "Frequenza di lampeggio", "Cadence de clignotement"), 15, 5),
] + [
    (61 + r, (f"Funktionszuordnung {r + 1}", f"Function mapping {r + 1}", f"Assegnazione funzioni {r + 1}", f"Affectation des fonctions {r + 1}"), 255, 0)
    for r in range(14)
] + [
    (101, ("Werkseinstellung (101 schreiben)", "Factory reset (write 101)", "Ripristino di fabbrica (scrivere 101)", "Réglages d'usine (écrire 101)"), 101, 0),
]

# Extended SX2 parameters 900..939.
_SX2_EXT = [
    (900, ("Decoder-Hersteller", "Decoder maker", "Produttore del decoder", "Fabricant du décodeur"), 255, 0),
    (901, ("Decoder-Version", "Decoder version", "Versione del decoder", "Version du décodeur"), 255, 0),
    (902, ("Decoder-Typ", "Decoder type", "Tipo di decoder", "Type de décodeur"), 255, 0),
]

# DCC configuration variables: CV, names, maximum, default.
_DCC = [
    (1, ("Kurze Adresse", "Short address", "Indirizzo breve", "Adresse courte"), 127, 3),
    (2, ("Anfahrspannung", "Starting voltage", "Tensione di avvio", "Tension de démarrage"), 255, 0),
    (3, ("Beschleunigung", "Acceleration", "Accelerazione", "Accélération"), 255, 0),
    (4, ("Bremsverzögerung", "Braking", "Frenatura", "Freinage"), 255, 0),
    (5, ("Höchstgeschwindigkeit", "Top speed", "Velocità massima", "Vitesse maximale"), 255, 0),
    (6, ("Mittengeschwindigkeit", "Middle speed", "Velocità media", "Vitesse moyenne"), 255, 0),
    (7, ("Versionsnummer", "Version number", "Numero di versione", "Numéro de version"), 255, 0),
    (8, ("Herstellerkennung", "Maker's number", "Codice del produttore", "Code du fabricant"), 255, 0),
    (17, ("Lange Adresse, höherer Teil", "Long address, high part", "Indirizzo lungo, parte alta", "Adresse longue, partie haute"), 231, 192),
    (18, ("Lange Adresse, niedriger Teil", "Long address, low part", "Indirizzo lungo, parte bassa", "Adresse longue, partie basse"), 255, 0),
    (19, ("Traktionsadresse", "Consist address", "Indirizzo di trazione multipla", "Adresse d'unité multiple"), 255, 0),
    (29, ("Konfiguration", "Configuration", "Configurazione", "Configuration"), 255, 6),
]


def _definitions(first, parameters):
    rows = []
    number = first
    for parameter, names, maximum, default in parameters:
        for texts in _group(parameter, names, maximum, default):
            rows.append((number,) + texts)
            number += 1
    return rows


PROG_TEXTS = [
# Descriptions in the edit dialog: 200 + parameter number.
(201, "Die letzten zwei Stellen der Adresse.", "The last two digits of the address.", "Le ultime due cifre dell'indirizzo.", "Les deux derniers chiffres de l'adresse."),
(202, "Die ersten zwei Stellen der Adresse.", "The first two digits of the address.", "Le prime due cifre dell'indirizzo.", "Les deux premiers chiffres de l'adresse."),
(203, "Wie langsam die Lok beschleunigt (0 sofort, 7 sehr langsam).", "How slowly the loco speeds up (0 at once, 7 very slowly).", "Quanto lentamente accelera la locomotiva (0 subito, 7 molto lentamente).", "Lenteur de l'accélération (0 immédiate, 7 très lente)."),
(204, "Wie langsam die Lok bremst (0 sofort, 7 sehr langsam).", "How slowly the loco slows down (0 at once, 7 very slowly).", "Quanto lentamente frena la locomotiva (0 subito, 7 molto lentamente).", "Lenteur du freinage (0 immédiat, 7 très lent)."),
(205, "Die Geschwindigkeit der höchsten Fahrstufe.", "The speed of the highest step.", "La velocità del gradino più alto.", "La vitesse du cran le plus élevé."),
(206, "Die Spannung, mit der der Motor anläuft.", "The voltage the motor starts with.", "La tensione con cui parte il motore.", "La tension de démarrage du moteur."),
(212, "1 kehrt die Fahrtrichtung um.", "1 reverses the direction.", "1 inverte la direzione.", "1 inverse le sens de marche."),
(301, "101 stellt die Werkseinstellungen wieder her.", "101 restores the factory settings.", "101 ripristina le impostazioni di fabbrica.", "101 rétablit les réglages d'usine."),
# The table window and the programming messages.
(470, "Decoder programmieren", "Decoder programming", "Programmazione decoder", "Programmation du décodeur"),
(471, "Parameter", "Parameter", "Parametro", "Paramètre"),
(472, "Bezeichnung", "Name", "Nome", "Nom"),
(473, "Gespeichert", "Stored", "Memorizzato", "Enregistré"),
(474, "Gelesen", "Read", "Letto", "Lu"),
(475, "Standard", "Default", "Predefinito", "Par défaut"),
(476, "Maximal", "Maximum", "Massimo", "Maximum"),
(477, "Alle lesen", "Read all", "Leggi tutti", "Tout lire"),
(478, "Funktionen", "Functions", "Funzioni", "Fonctions"),
(479, "Übernehmen", "Take over", "Adotta", "Reprendre"),
(480, "Lesen", "Read", "Leggi", "Lire"),
(481, "Ändern", "Edit", "Modifica", "Modifier"),
(482, "Alle schreiben", "Write all", "Scrivi tutti", "Tout écrire"),
(483, "Zurücksetzen", "Reset", "Ripristina", "Réinitialiser"),
(489, "Der Decoder antwortet nicht.", "The decoder does not answer.", "Il decoder non risponde.", "Le décodeur ne répond pas."),
(490, "SX2-Parameter", "SX2 parameters", "Parametri SX2", "Paramètres SX2"),
(491, "Bitte zuerst eine Adresse eingeben.", "Please enter an address first.", "Inserire prima un indirizzo.", "Veuillez d'abord saisir une adresse."),
(492, "Der Decoder antwortet nicht. Steht die Lok auf dem Programmiergleis?", "The decoder does not answer. Is the loco on the programming track?", "Il decoder non risponde. La locomotiva è sul binario di programmazione?", "Le décodeur ne répond pas. La locomotive est-elle sur la voie de programmation ?"),
(493, "Bitte zuerst einen Parameter wählen.", "Please choose a parameter first.", "Scegliere prima un parametro.", "Veuillez d'abord choisir un paramètre."),
(494, "Bitte zuerst einen Wert eingeben.", "Please enter a value first.", "Inserire prima un valore.", "Veuillez d'abord saisir une valeur."),
(495, "Nochmals versuchen (Ja), weiter mit dem nächsten Parameter (Nein) oder abbrechen?", "Try again (Yes), go on with the next parameter (No) or cancel?", "Riprovare (Sì), continuare con il parametro successivo (No) o annullare?", "Réessayer (Oui), passer au paramètre suivant (Non) ou annuler ?"),
(496, "Die Werte wurden in die Lok übernommen.", "The values were taken into the loco.", "I valori sono stati adottati nella locomotiva.", "Les valeurs ont été reprises dans la locomotive."),
(497, "Sie werden mit dem Speichern der Lok gesichert.", "They are kept when the loco is saved.", "Vengono conservati al salvataggio della locomotiva.", "Elles sont conservées à l'enregistrement de la locomotive."),
(498, "Alle gespeicherten Werte in den Decoder schreiben?", "Write every stored value to the decoder?", "Scrivere tutti i valori memorizzati nel decoder?", "Écrire toutes les valeurs enregistrées dans le décodeur ?"),
(499, "Die Parameter ab 100 werden nicht geschrieben.", "Parameters from 100 on are not written.", "I parametri da 100 in poi non vengono scritti.", "Les paramètres à partir de 100 ne sont pas écrits."),
(500, "Funktionszuordnung", "Function mapping", "Assegnazione funzioni", "Affectation des fonctions"),
] + [
    (501 + c, f"A{c + 1}", f"O{c + 1}", f"U{c + 1}", f"S{c + 1}") for c in range(9)
] + [
    (510, "F0 vorwärts", "F0 forward", "F0 avanti", "F0 avant"),
    (511, "F0 rückwärts", "F0 reverse", "F0 indietro", "F0 arrière"),
] + [
    (512 + k, f"F{k + 1}", f"F{k + 1}", f"F{k + 1}", f"F{k + 1}") for k in range(12)
] + [
(529, "Der Decoder verwendet seine kurze Adresse. Auf die lange Adresse umschalten (CV29)?", "The decoder uses its short address. Switch it to the long address (CV29)?", "Il decoder usa l'indirizzo breve. Passare all'indirizzo lungo (CV29)?", "Le décodeur utilise son adresse courte. Passer à l'adresse longue (CV29) ?"),
(530, "Die Gleisspannung ist eingeschaltet.", "The track power is on.", "La tensione del binario è inserita.", "La tension de la voie est enclenchée."),
(531, "Der Wert kann auf dem Hauptgleis geschrieben werden", "The value can be written on the main track", "Il valore può essere scritto sul binario principale", "La valeur peut être écrite sur la voie principale"),
(532, "an die Lok mit der Adresse ", "to the loco with the address ", "alla locomotiva con l'indirizzo ", "à la locomotive d'adresse "),
(533, ".", ".", ".", "."),
(534, "Auf dem Hauptgleis schreiben (Ja) oder auf dem Programmiergleis (Nein)?", "Write on the main track (Yes) or on the programming track (No)?", "Scrivere sul binario principale (Sì) o sul binario di programmazione (No)?", "Écrire sur la voie principale (Oui) ou sur la voie de programmation (Non) ?"),
(538, "Der Decoder verwendet seine lange Adresse. Auf die kurze Adresse (CV1) umschalten?", "The decoder uses its long address. Switch it to the short address (CV1)?", "Il decoder usa l'indirizzo lungo. Passare all'indirizzo breve (CV1)?", "Le décodeur utilise son adresse longue. Passer à l'adresse courte (CV1) ?"),
] + _definitions(320, _SX2) + _definitions(601, _DCC) + _definitions(800, _SX2_EXT)
