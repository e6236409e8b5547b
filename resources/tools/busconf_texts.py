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
# Action buttons below the pages.
(101, "Lesen", "Read", "Leggi", "Lire"),
(102, "Einstellungen des Moduls lesen", "Read the module's settings", "Leggi le impostazioni del modulo", "Lire les paramètres du module"),
(103, "Programmieren", "Program", "Programma", "Programmer"),
(104, "Einstellungen in das Modul schreiben", "Write the settings into the module", "Scrivi le impostazioni nel modulo", "Écrire les paramètres dans le module"),
(105, "Löschen", "Clear", "Cancella", "Effacer"),
(106, "Die Felder der Seite leeren", "Empty the fields of the page", "Svuota i campi della pagina", "Vider les champs de la page"),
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
# Four-register module page.
(460, "Vier Register", "Four registers", "Quattro registri", "Quatre registres"),
(461, "Moduladresse", "Module address", "Indirizzo modulo", "Adresse du module"),
(462, "SX-Adresse des Moduls (0 bis 111)", "The module's SX address (0 to 111)", "Indirizzo SX del modulo (da 0 a 111)", "Adresse SX du module (0 à 111)"),
(463, "Wert", "Value", "Valore", "Valeur"),
(464, "Wert des dritten Registers (0 bis 255)", "Value of the third register (0 to 255)", "Valore del terzo registro (da 0 a 255)", "Valeur du troisième registre (0 à 255)"),
(465, "Zeit", "Time", "Tempo", "Temps"),
(466, "Wert des vierten Registers in Schritten von 0,8", "Value of the fourth register in steps of 0.8", "Valore del quarto registro a passi di 0,8", "Valeur du quatrième registre par pas de 0,8"),
(467, "Bit ", "Bit ", "Bit ", "Bit "),
(468, "aus", "off", "spento", "arrêt"),
(469, "Bit ", "Bit ", "Bit ", "Bit "),
(470, " gelöscht", " cleared", " azzerato", " effacé"),
(471, "ein", "on", "acceso", "marche"),
(472, " gesetzt", " set", " impostato", " mis"),
# Bit-pattern module page.
(490, "Bitmuster", "Bit pattern", "Schema di bit", "Motif de bits"),
(491, "Eigene SX-Adresse des Moduls (0 bis 111)", "The module's own SX address (0 to 111)", "Indirizzo SX proprio del modulo (da 0 a 111)", "Adresse SX propre du module (0 à 111)"),
# Address module page.
(480, "Adressmodul", "Address module", "Modulo indirizzo", "Module d'adresse"),
(481, "Nur für Module, die ihre Adresse auf SX-Adresse 0 lernen!", "Only for modules that learn their address on SX address 0!", "Solo per moduli che imparano l'indirizzo sull'indirizzo SX 0!", "Seulement pour les modules qui apprennent leur adresse sur l'adresse SX 0 !"),
(482, "1. Das Modul in den Programmiermodus bringen.", "1. Put the module into its programming mode.", "1. Portare il modulo in modalità di programmazione.", "1. Mettre le module en mode de programmation."),
(483, "2. Lesen zeigt die Adresse, die das Modul hat.", "2. Read shows the address the module has.", "2. Leggi mostra l'indirizzo del modulo.", "2. Lire montre l'adresse du module."),
(484, "3. Die neue Adresse (0 bis 111) eingeben.", "3. Enter the new address (0 to 111).", "3. Inserire il nuovo indirizzo (da 0 a 111).", "3. Saisir la nouvelle adresse (0 à 111)."),
(485, "4. Programmieren schreibt sie in das Modul.", "4. Program writes it into the module.", "4. Programma lo scrive nel modulo.", "4. Programmer l'écrit dans le module."),
(486, "5. Den Programmiermodus des Moduls beenden.", "5. End the module's programming mode.", "5. Terminare la modalità di programmazione del modulo.", "5. Quitter le mode de programmation du module."),
(487, "Moduladresse", "Module address", "Indirizzo modulo", "Adresse du module"),
# Programming mode and quitting.
(500, "Programmiermodus", "Programming mode", "Modalità di programmazione", "Mode de programmation"),
(501, "Die Module sind nicht im Programmiermodus.", "The modules are not in programming mode.", "I moduli non sono in modalità di programmazione.", "Les modules ne sont pas en mode de programmation."),
(502, "Abbrechen", "Cancel", "Annulla", "Annuler"),
(503, "Beenden", "Quit", "Esci", "Quitter"),
(504, "Beenden", "Quit", "Esci", "Quitter"),
(505, "Modulprogrammierung beenden?", "Quit module programming?", "Uscire dalla programmazione moduli?", "Quitter la programmation des modules ?"),
# Questions of reading, programming and clearing.
(575, "Modul lesen", "Read module", "Leggi modulo", "Lire le module"),
(576, "Die Einstellungen des Moduls lesen?", "Read the module's settings?", "Leggere le impostazioni del modulo?", "Lire les paramètres du module ?"),
(577, "Modul programmieren", "Program module", "Programma modulo", "Programmer le module"),
(578, "Die Einstellungen in das Modul schreiben?", "Write the settings into the module?", "Scrivere le impostazioni nel modulo?", "Écrire les paramètres dans le module ?"),
(581, "Seite löschen", "Clear page", "Cancella pagina", "Effacer la page"),
(582, "Alle Felder der Seite leeren?", "Empty all fields of the page?", "Svuotare tutti i campi della pagina?", "Vider tous les champs de la page ?"),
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
