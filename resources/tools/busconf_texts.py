# Module programmer (busconf) texts: number, German, English, Italian, French.
#
# Numbers 1..99 are the menu texts; number n + 100 is the text the program's windows call
# text n. Texts are used as written, leading and trailing blanks included, because the code
# joins them to port numbers without separators of its own.
MAX_NUMBER = 800

TEXTS = [
# Menus and the wait window.
(1, "Bitte warten", "Please wait", "Attendere prego", "Veuillez patienter"),
(2, "Deutsch", "Deutsch", "Deutsch", "Deutsch"),
(3, "English", "English", "English", "English"),
(4, "Italiano", "Italiano", "Italiano", "Italiano"),
(5, "Beenden", "Quit", "Esci", "Quitter"),
(6, "Programm", "Program", "Programma", "Programme"),
(7, "Einstellungen", "Settings", "Impostazioni", "Paramètres"),
(8, "Français", "Français", "Français", "Français"),
(16, "Extras", "Tools", "Strumenti", "Outils"),
(17, "SX-Adressen von Hand setzen", "Set SX addresses by hand", "Imposta indirizzi SX a mano", "Régler les adresses SX à la main"),
(21, "Hilfe", "Help", "Aiuto", "Aide"),
(22, "Hilfe anzeigen (F1)", "Show help (F1)", "Mostra aiuto (F1)", "Afficher l'aide (F1)"),
# Program name in the titles.
(100, "Modulprogrammierung", "Module programming", "Programmazione moduli", "Programmation des modules"),
# Buttons below the pages and the bus-line options.
(109, "Einstellungen", "Settings", "Impostazioni", "Paramètres"),
(110, "Schnittstellen und Buslinien einstellen", "Set up the interfaces and bus lines", "Imposta interfacce e linee bus", "Régler les interfaces et les lignes de bus"),
(111, "Beenden", "Quit", "Esci", "Quitter"),
(112, "Programm beenden und zum Hauptmenü zurückkehren", "Quit and return to the main menu", "Esci e torna al menu principale", "Quitter et revenir au menu principal"),
(115, "Buslinie", "Bus line", "Linea bus", "Ligne de bus"),
(116, "Bus 0", "Bus 0", "Bus 0", "Bus 0"),
(117, "Bus ", "Bus ", "Bus ", "Bus "),
(118, " an Com ", " on Com ", " su Com ", " sur Com "),
# SX address fields.
(492, "Die SX-Adresse muss zwischen 0 und 111 liegen.", "The SX address must lie between 0 and 111.", "L'indirizzo SX deve essere compreso tra 0 e 111.", "L'adresse SX doit être comprise entre 0 et 111."),
(493, "Bitte eine gültige Adresse eingeben.", "Please enter a valid address.", "Inserire un indirizzo valido.", "Veuillez saisir une adresse valide."),
(494, "SX-Adresse", "SX address", "Indirizzo SX", "Adresse SX"),
# Programming mode and quitting.
(500, "Programmiermodus", "Programming mode", "Modalità di programmazione", "Mode de programmation"),
(501, "Die Module sind nicht im Programmiermodus.", "The modules are not in programming mode.", "I moduli non sono in modalità di programmazione.", "Les modules ne sont pas en mode de programmation."),
(502, "Abbrechen", "Cancel", "Annulla", "Annuler"),
(503, "Beenden", "Quit", "Esci", "Quitter"),
(504, "Beenden", "Quit", "Esci", "Quitter"),
(505, "Modulprogrammierung beenden?", "Quit module programming?", "Uscire dalla programmazione moduli?", "Quitter la programmation des modules ?"),
# Pop-up menu of the port field of the status bar.
(590, "Verbindungszustand der Schnittstellen", "Link state of the interfaces", "Stato di collegamento delle interfacce", "État de liaison des interfaces"),
(591, "Grün: Schnittstelle antwortet", "Green: interface answers", "Verde: l'interfaccia risponde", "Vert : l'interface répond"),
(592, "Gelb: Schnittstelle geöffnet", "Yellow: interface open", "Giallo: interfaccia aperta", "Jaune : interface ouverte"),
(593, "Blau: Schnittstelle antwortet nicht", "Blue: interface does not answer", "Blu: l'interfaccia non risponde", "Bleu : l'interface ne répond pas"),
(594, "Rot: Schnittstelle nicht geöffnet", "Red: interface not open", "Rosso: interfaccia non aperta", "Rouge : interface non ouverte"),
# Status bar: ports, programming mode, track power.
(596, " nicht geöffnet", " not opened", " non aperta", " non ouvert"),
(597, "Keine Verbindung zum Bus", "No link to the bus", "Nessun collegamento al bus", "Pas de liaison avec le bus"),
(598, " antwortet nicht", " does not answer", " non risponde", " ne répond pas"),
(599, "Bus antwortet nicht", "The bus does not answer", "Il bus non risponde", "Le bus ne répond pas"),
(600, " geöffnet", " open", " aperta", " ouvert"),
(601, "Verbindung OK", "Link OK", "Collegamento OK", "Liaison OK"),
(605, "Module im Programmiermodus", "Modules in programming mode", "Moduli in modalità di programmazione", "Modules en mode de programmation"),
(607, "Kein Programmiermodus", "Not in programming mode", "Nessuna modalità di programmazione", "Pas de mode de programmation"),
(608, "Spannung ein", "Power on", "Tensione accesa", "Tension activée"),
(609, "Spannung aus", "Power off", "Tensione spenta", "Tension coupée"),
# Wait window of the language switch.
(620, "Sprache wird umgestellt ...", "Switching the language ...", "Cambio lingua ...", "Changement de langue ..."),
# Manual SX-address window.
(631, "Adr", "Addr", "Ind", "Adr"),
(632, "folgen", "follow", "segui", "suivre"),
(633, "SX-Adressen von Hand", "SX addresses by hand", "Indirizzi SX a mano", "Adresses SX à la main"),
(634, "Die Module sind im Programmiermodus: es wird nichts geschrieben.", "The modules are in programming mode: nothing is written.", "I moduli sono in modalità di programmazione: non viene scritto nulla.", "Les modules sont en mode de programmation : rien n'est écrit."),
]
