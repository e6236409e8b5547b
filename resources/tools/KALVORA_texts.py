# Main menu (hubmenu) texts: number, German, English, Italian, French.
#
# Texts are used as written, leading and trailing blanks included.
MAX_NUMBER = 1499

TEXTS = [
# Menu bar: languages, information, help.
(100, "Sprache", "Language", "Lingua", "Langue"),
(101, "Deutsch", "Deutsch", "Deutsch", "Deutsch"),
(102, "English", "English", "English", "English"),
(103, "Italiano", "Italiano", "Italiano", "Italiano"),
(104, "Info", "Info", "Info", "Info"),
(106, "NORVAK im Internet", "NORVAK on the web", "NORVAK in Internet", "NORVAK sur Internet"),
(107, "KALVORA Upgrade", "KALVORA upgrade", "Aggiornamento KALVORA", "Mise à jour KALVORA"),
(110, "KALVORA läuft bereits.", "KALVORA is already running.", "KALVORA è già in esecuzione.",
 "KALVORA est déjà lancé."),
(111, "Hilfe", "Help", "Aiuto", "Aide"),
(112, "Hilfe zum Hauptmenü", "Main menu help", "Aiuto del menu principale", "Aide du menu principal"),
(113, "Änderungen", "Change log", "Modifiche", "Modifications"),
(114, "KALVORA Änderungen", "KALVORA change log", "Modifiche di KALVORA", "Modifications de KALVORA"),
(115, "Hauptmenü", "Main menu", "Menu principale", "Menu principal"),
# Panel buttons: label, then the tooltip.
(116, "Stellwerk (S)", "Operating desk (S)", "Banco di manovra (S)", "Poste de commande (S)"),
(117, "Die Anlage steuern", "Operate the layout", "Comandare il plastico", "Commander le réseau"),
(118, "Fahrplan (F)", "Timetable (F)", "Orario (F)", "Horaire (F)"),
(119, "Fahrpläne bearbeiten", "Edit timetables", "Modificare gli orari", "Modifier les horaires"),
(120, "Fahrstraßen (E)", "Routes (E)", "Itinerari (E)", "Itinéraires (E)"),
(121, "Fahrstraßen bearbeiten", "Edit routes", "Modificare gli itinerari", "Modifier les itinéraires"),
(122, "Gleisbild (G)", "Track diagram (G)", "Quadro binari (G)", "Schéma des voies (G)"),
(123, "Gleisbilder zeichnen", "Draw track diagrams", "Disegnare i quadri binari", "Dessiner les schémas des voies"),
(124, "Lokdatenbank (L)", "Loco database (L)", "Archivio locomotive (L)", "Base des locomotives (L)"),
(125, "Lokomotiven verwalten", "Manage the locos", "Gestire le locomotive", "Gérer les locomotives"),
(126, "Einstellungen (T)", "Settings (T)", "Impostazioni (T)", "Réglages (T)"),
(127, "Gemeinsame Einstellungen ändern", "Change the shared settings", "Modificare le impostazioni comuni",
 "Modifier les réglages communs"),
(128, "Beenden (X)", "Quit (X)", "Esci (X)", "Quitter (X)"),
(129, "KALVORA beenden", "Quit KALVORA", "Chiudere KALVORA", "Quitter KALVORA"),
(130, "Module (M)", "Modules (M)", "Moduli (M)", "Modules (M)"),
(131, "Busmodule einstellen", "Configure the bus modules", "Configurare i moduli del bus",
 "Configurer les modules du bus"),
(133, "Français", "Français", "Français", "Français"),
# Status bar: the computer's name.
(135, "Rechner: ", "Computer: ", "Computer: ", "Ordinateur : "),
(136, "unbekannt", "unknown", "sconosciuto", "inconnu"),
(139, "Busmonitor", "Bus monitor", "Monitor del bus", "Moniteur du bus"),
(140, "Busse und Lok-Slots der Zentrale beobachten", "Watch the station's buses and loco slots",
 "Osservare i bus e gli slot della centrale", "Observer les bus et les slots de la centrale"),
(141, "Firmware laden", "Load firmware", "Caricare il firmware", "Charger le micrologiciel"),
(142, "Neue Firmware in die Zentrale laden", "Load new firmware into the station",
 "Caricare un nuovo firmware nella centrale", "Charger un nouveau micrologiciel dans la centrale"),
# Port states, the legend of the status bar's pop-up menu.
(145, "Grau: Anschluss geschlossen", "Grey: port closed", "Grigio: porta chiusa", "Gris : port fermé"),
(146, "Rot: Anschluss nicht zu öffnen", "Red: port cannot be opened", "Rosso: porta non apribile",
 "Rouge : port impossible à ouvrir"),
(147, "Gelb: keine Antwort", "Yellow: no answer", "Giallo: nessuna risposta", "Jaune : pas de réponse"),
(148, "Blau: Anschluss offen", "Blue: port open", "Blu: porta aperta", "Bleu : port ouvert"),
(149, "Grün: Interface antwortet", "Green: interface answering", "Verde: l'interfaccia risponde",
 "Vert : l'interface répond"),
(190, "Datensicherung (D)", "Backup (D)", "Backup (D)", "Sauvegarde (D)"),
(191, "Anlagendateien sichern und zurückholen", "Back up and restore the layout files",
 "Salvare e ripristinare i file del plastico", "Sauvegarder et restaurer les fichiers du réseau"),
# Backup window.
(192, "Datensicherung", "Backup", "Backup", "Sauvegarde"),
(193, "Start", "Start", "Avvia", "Démarrer"),
(194, "Schließen", "Close", "Chiudi", "Fermer"),
(195, "Sichern", "Back up", "Salva", "Sauvegarder"),
(196, "Dateien zum Sichern", "Files to back up", "File da salvare", "Fichiers à sauvegarder"),
(197, "Gleisbilder", "Track diagrams", "Quadri binari", "Schémas des voies"),
(198, "Alle", "All", "Tutti", "Tous"),
(199, "Keine", "None", "Nessuno", "Aucun"),
(200, "Fahrpläne", "Timetables", "Orari", "Horaires"),
(201, "Lokdatenbank", "Loco database", "Archivio locomotive", "Base des locomotives"),
(202, "Zielordner", "Target folder", "Cartella di destinazione", "Dossier cible"),
(203, "Zurückholen", "Restore", "Ripristina", "Restaurer"),
(204, "Ordner der Sicherung", "Backup folder", "Cartella del backup", "Dossier de la sauvegarde"),
(205, "Dateien der Sicherung", "Files in the backup", "File del backup", "Fichiers de la sauvegarde"),
(206, "Gleisbilder", "Track diagrams", "Quadri binari", "Schémas des voies"),
(207, "Fahrpläne", "Timetables", "Orari", "Horaires"),
(208, "Lokdatenbank", "Loco database", "Archivio locomotive", "Base des locomotives"),
(210, "Gleisbilder nach", "Track diagrams to", "Quadri binari in", "Schémas des voies vers"),
(211, "Stellwerk/", "Stellwerk/", "Stellwerk/", "Stellwerk/"),
(212, "Fahrpläne nach", "Timetables to", "Orari in", "Horaires vers"),
(213, "Fahrplan/", "Fahrplan/", "Fahrplan/", "Fahrplan/"),
(214, "Lokdatenbank nach", "Loco database to", "Archivio locomotive in", "Base des locomotives vers"),
(215, "RorOD/", "RorOD/", "RorOD/", "RorOD/"),
(216, "Gleichnamige Dateien im Ziel werden überschrieben.", "Files of the same name in the target are overwritten.",
 "I file con lo stesso nome nella destinazione vengono sovrascritti.",
 "Les fichiers du même nom dans la cible sont écrasés."),
(217, "Sicherung starten?", "Start the backup?", "Avviare il backup?", "Lancer la sauvegarde ?"),
(218, "(Ja: starten, Nein: abbrechen)", "(Yes: start, No: cancel)", "(Sì: avvia, No: annulla)",
 "(Oui : lancer, Non : annuler)"),
(220, "OK", "OK", "OK", "OK"),
(221, "FEHLER", "FAILED", "ERRORE", "ÉCHEC"),
(222, "Gleisbild: ", "Track diagram: ", "Quadro binari: ", "Schéma des voies : "),
(223, " Gleisbild(er) gesichert", " track diagram(s) backed up", " quadro/i binari salvato/i",
 " schéma(s) des voies sauvegardé(s)"),
(224, "Fahrplan: ", "Timetable: ", "Orario: ", "Horaire : "),
(225, " Fahrplan/Fahrpläne gesichert", " timetable(s) backed up", " orario/i salvato/i", " horaire(s) sauvegardé(s)"),
(226, "Lokdatenbank nach:  ", "Loco database to:  ", "Archivio locomotive in:  ", "Base des locomotives vers :  "),
(227, "Lokdatenbank gesichert", "Loco database backed up", "Archivio locomotive salvato",
 "Base des locomotives sauvegardée"),
(228, "Lokdatenbank nicht gesichert", "Loco database not backed up", "Archivio locomotive non salvato",
 "Base des locomotives non sauvegardée"),
(229, "Keine Datei gewählt.", "No file chosen.", "Nessun file scelto.", "Aucun fichier choisi."),
(230, "Kein Zielordner gewählt.", "No target folder chosen.", "Nessuna cartella di destinazione scelta.",
 "Aucun dossier cible choisi."),
(231, "Der Zielordner ist der Programmordner selbst.", "The target folder is the program folder itself.",
 "La cartella di destinazione è la cartella del programma stessa.",
 "Le dossier cible est le dossier du programme lui-même."),
(233, "Gleisbilder zurückholen", "Restore track diagrams", "Ripristinare i quadri binari",
 "Restaurer les schémas des voies"),
(234, "Fahrpläne zurückholen", "Restore timetables", "Ripristinare gli orari", "Restaurer les horaires"),
(235, "Lokdatenbank zurückholen", "Restore the loco database", "Ripristinare l'archivio locomotive",
 "Restaurer la base des locomotives"),
(236, "Gleichnamige Dateien werden überschrieben.", "Files of the same name are overwritten.",
 "I file con lo stesso nome vengono sovrascritti.", "Les fichiers du même nom sont écrasés."),
(237, "Zurückholen starten?", "Start the restore?", "Avviare il ripristino?", "Lancer la restauration ?"),
(238, "(Ja: starten, Nein: abbrechen)", "(Yes: start, No: cancel)", "(Sì: avvia, No: annulla)",
 "(Oui : lancer, Non : annuler)"),
(239, "Gleisbild: ", "Track diagram: ", "Quadro binari: ", "Schéma des voies : "),
(240, " nach:", " to:", " in:", " vers :"),
(241, " Gleisbild(er) zurückgeholt", " track diagram(s) restored", " quadro/i binari ripristinato/i",
 " schéma(s) des voies restauré(s)"),
(242, "Fahrplan: ", "Timetable: ", "Orario: ", "Horaire : "),
(243, " Fahrplan/Fahrpläne zurückgeholt", " timetable(s) restored", " orario/i ripristinato/i", " horaire(s) restauré(s)"),
(244, "Lokdatenbank zurückgeholt", "Loco database restored", "Archivio locomotive ripristinato",
 "Base des locomotives restaurée"),
(245, "Keine Datei gewählt.", "No file chosen.", "Nessun file scelto.", "Aucun fichier choisi."),
(246, "Lokdatenbank nicht zurückgeholt", "Loco database not restored", "Archivio locomotive non ripristinato",
 "Base des locomotives non restaurée"),
# Status bar: a port's state after its number.
(250, ": nicht zu öffnen", ": cannot be opened", ": non apribile", " : impossible à ouvrir"),
(251, ": keine Antwort", ": no answer", ": nessuna risposta", " : pas de réponse"),
(252, ": geöffnet", ": open", ": aperta", " : ouvert"),
(253, "Zentrale verbunden", "Command station connected", "Centrale collegata", "Centrale connectée"),
# A help page nothing on the system can show; the page's path follows.
(260, "Die Hilfeseite kann nicht geöffnet werden (kein Programm zum Anzeigen gefunden):", "The help page cannot be opened (no program to show it was found):", "Impossibile aprire la pagina della guida (nessun programma per visualizzarla):", "La page d'aide ne peut pas être ouverte (aucun programme pour l'afficher) :"),
# The title of the menu's error messages.
(790, "Fehler", "Error", "Errore", "Erreur"),
# The file kinds in the settings dialog's auto-load requesters.
(791, "Gleisbild", "Track diagram", "Quadro binari", "Schéma des voies"),
(792, "Fahrplan", "Timetable", "Orario", "Horaire"),
]

# A save that failed, shown to the user: texts from the base on (common::SaveText).
from save_failure_table import rows as _save_failure_rows  # noqa: E402

SAVE_FAILURE_BASE = 270
TEXTS += _save_failure_rows(SAVE_FAILURE_BASE)

# A damaged copy of the language file in the data folder: texts from 1450 on
# (common::kLanguageFileDamageText).
from language_damage_table import rows as _language_damage_rows  # noqa: E402

TEXTS += _language_damage_rows(1450)

# Bus lines read from the general preferences that the link cannot serve, shown at start: texts
# from the base on (buslink::kClashTextBaseHubmenu).
from bus_line_clash_table import rows as _bus_line_clash_rows  # noqa: E402

TEXTS += _bus_line_clash_rows(300)
