# Timetable editor texts and command-text overlays.
#
# TEXTS: number, German, English, Italian, French. Menu texts 1..99, message texts
# 100..800, what the timetable reader skipped or changed from 801 on. A line of the
# language file is "<number>,", one blank that the reader skips, then the text, so texts
# keep their leading and trailing blanks.
#
# The words at 193..196, 199..203, 205, 206, 208..210, 212 and 213 are compared by the
# operating desk (after lower-casing where the value lists lower-case them): they are the
# same German words in every language, in capitals.
MAX_NUMBER = 1000
TEXT_MAX = 200

TEXTS = [
# Menus.
(1, "Datei", "File", "File", "Fichier"),
(2, "Neuer Fahrplan", "New timetable", "Nuovo orario", "Nouvel horaire"),
(3, "Fahrplan öffnen ...", "Open timetable ...", "Apri orario ...", "Ouvrir un horaire ..."),
(4, "Gleisbild laden ...", "Load track diagram ...", "Carica quadro binari ...", "Charger un schéma des voies ..."),
(5, "Speichern", "Save", "Salva", "Enregistrer"),
(6, "Speichern unter ...", "Save as ...", "Salva con nome ...", "Enregistrer sous ..."),
(7, "Aus anderem Fahrplan kopieren ...", "Copy from another timetable ...", "Copia da un altro orario ...", "Copier depuis un autre horaire ..."),
(8, "Alten Fahrplan (.fpw) importieren ...", "Import older timetable (.fpw) ...", "Importa orario vecchio (.fpw) ...", "Importer un ancien horaire (.fpw) ..."),
(9, "Drucken ...", "Print ...", "Stampa ...", "Imprimer ..."),
(10, "Beenden", "Exit", "Esci", "Quitter"),
(11, "Bearbeiten", "Edit", "Modifica", "Édition"),
(12, "Zeile ausschneiden", "Cut line", "Taglia riga", "Couper la ligne"),
(13, "Zeile kopieren", "Copy line", "Copia riga", "Copier la ligne"),
(14, "Zeile einfügen", "Paste line", "Incolla riga", "Coller la ligne"),
(15, "Leerzeile einfügen", "Insert empty line", "Inserisci riga vuota", "Insérer une ligne vide"),
(16, "Lok ersetzen ...", "Replace loco ...", "Sostituisci loco ...", "Remplacer la loco ..."),
(17, "Sprungziele anzeigen", "Show jump targets", "Mostra destinazioni dei salti", "Afficher les cibles de saut"),
(18, "Befehl suchen ...", "Find command ...", "Cerca comando ...", "Rechercher une commande ..."),
(19, "Kopieren", "Copy", "Copia", "Copie"),
(20, "Zeilen kopieren ...", "Copy lines ...", "Copia righe ...", "Copier des lignes ..."),
(21, "Zeilen verschieben ...", "Move lines ...", "Sposta righe ...", "Déplacer des lignes ..."),
(22, "Zeilen in andere Sequenz kopieren ...", "Copy lines to another sequence ...", "Copia righe in un'altra sequenza ...", "Copier des lignes vers une autre séquence ..."),
(23, "Sequenz", "Sequence", "Sequenza", "Séquence"),
(24, "Sequenz umbenennen ...", "Rename sequence ...", "Rinomina sequenza ...", "Renommer la séquence ..."),
(25, "Hilfe", "Help", "Aiuto", "Aide"),
(26, "Hilfe anzeigen", "Show help", "Mostra aiuto", "Afficher l'aide"),
(27, "Sprache", "Language", "Lingua", "Langue"),
(28, "Deutsch", "Deutsch", "Deutsch", "Deutsch"),
(29, "English", "English", "English", "English"),
(30, "Italiano", "Italiano", "Italiano", "Italiano"),
(31, "Français", "Français", "Français", "Français"),
# Tool tips of the main toolbar (43 is also the file menu's layout-view item).
(40, "Neuer Fahrplan", "New timetable", "Nuovo orario", "Nouvel horaire"),
(41, "Fahrplan öffnen", "Open timetable", "Apri orario", "Ouvrir un horaire"),
(42, "Gleisbild laden", "Load track diagram", "Carica quadro binari", "Charger un schéma des voies"),
(43, "Gleisbild anzeigen", "Show track diagram", "Mostra quadro binari", "Afficher le schéma des voies"),
(44, "Fahrplan speichern", "Save timetable", "Salva orario", "Enregistrer l'horaire"),
(45, "Drucken", "Print", "Stampa", "Imprimer"),
(47, "Sequenz umbenennen", "Rename sequence", "Rinomina sequenza", "Renommer la séquence"),
(48, "Rückgängig", "Undo", "Annulla", "Annuler"),
(49, "Befehl suchen", "Find command", "Cerca comando", "Rechercher une commande"),
(50, "Hilfe", "Help", "Aiuto", "Aide"),
(51, "Beenden", "Exit", "Esci", "Quitter"),
# The program's name in titles.
(55, "Fahrplan-Editor", "Timetable editor", "Editor orari", "Éditeur d'horaires"),
# The start-up window: "Start:", a blank and text 55.
(56, "Start:", "Starting:", "Avvio:", "Démarrage :"),
# Grid column heads.
(101, "Zeile", "Line", "Riga", "Ligne"),
(102, "Gruppe", "Group", "Gruppo", "Groupe"),
(103, "Befehl", "Command", "Comando", "Commande"),
(104, "Param. 1", "Param. 1", "Param. 1", "Param. 1"),
(105, "Parameter 2", "Parameter 2", "Parametro 2", "Paramètre 2"),
(106, "P 3", "P 3", "P 3", "P 3"),
(107, "Dann", "Then", "Allora", "Alors"),
(108, "Sonst", "Else", "Altrimenti", "Sinon"),
(109, "Kommentar", "Comment", "Commento", "Commentaire"),
# Jump menu of a line: "Zeile n springt hierher (Dann)".
(170, "Zeile ", "Line ", "Riga ", "Ligne "),
(226, " springt hierher (Dann)", " jumps here (then)", " salta qui (allora)", " saute ici (alors)"),
(227, " springt hierher (Sonst)", " jumps here (else)", " salta qui (altrimenti)", " saute ici (sinon)"),
(228, " springt hierher (Gehe zu)", " jumps here (go to)", " salta qui (vai a)", " saute ici (aller à)"),
# The line check.
(191, "Es wurde kein Befehl gewählt", "No command was chosen", "Nessun comando scelto", "Aucune commande n'a été choisie"),
(192, "Parameter 1 fehlt", "Parameter 1 is missing", "Manca il parametro 1", "Le paramètre 1 manque"),
(197, "Blockzustand: BELEGT, FREI, ANGEFORDERT oder VERFÜGBAR", "Block state: BELEGT, FREI, ANGEFORDERT or VERFÜGBAR", "Stato del blocco: BELEGT, FREI, ANGEFORDERT o VERFÜGBAR", "État du bloc : BELEGT, FREI, ANGEFORDERT ou VERFÜGBAR"),
(198, "Der Bus muss 0 bis 8 sein", "The bus must be 0 to 8", "Il bus deve essere da 0 a 8", "Le bus doit être de 0 à 8"),
(204, "Signalbild: HP0, HP1, HP2, SH1 oder ANGEFORDERT", "Signal aspect: HP0, HP1, HP2, SH1 or ANGEFORDERT", "Aspetto del segnale: HP0, HP1, HP2, SH1 o ANGEFORDERT", "Aspect du signal : HP0, HP1, HP2, SH1 ou ANGEFORDERT"),
(207, "Nach dem Schalten: WARTEN, TESTEN oder leer", "After switching: WARTEN, TESTEN or empty", "Dopo la commutazione: WARTEN, TESTEN o vuoto", "Après la commutation : WARTEN, TESTEN ou vide"),
(211, "Weichenlage: RUND, GERADE oder ANGEFORDERT", "Turnout position: RUND, GERADE or ANGEFORDERT", "Posizione del deviatoio: RUND, GERADE o ANGEFORDERT", "Position de l'aiguille : RUND, GERADE ou ANGEFORDERT"),
(214, "Vergleich: =, GRÖSSER oder KLEINER", "Comparison: =, GRÖSSER or KLEINER", "Confronto: =, GRÖSSER o KLEINER", "Comparaison : =, GRÖSSER ou KLEINER"),
(215, "Parameter 2 fehlt", "Parameter 2 is missing", "Manca il parametro 2", "Le paramètre 2 manque"),
(216, "Die Wartezeit fehlt", "The waiting time is missing", "Manca il tempo di attesa", "Le temps d'attente manque"),
(217, "Parameter 3 fehlt", "Parameter 3 is missing", "Manca il parametro 3", "Le paramètre 3 manque"),
(218, "Die Dann-Zeile muss 1 bis 1999 sein", "The then line must be 1 to 1999", "La riga allora deve essere da 1 a 1999", "La ligne alors doit être de 1 à 1999"),
(219, "Die Sonst-Zeile muss 1 bis 1999 sein", "The else line must be 1 to 1999", "La riga altrimenti deve essere da 1 a 1999", "La ligne sinon doit être de 1 à 1999"),
(220, "in Zeile ", "in line ", "nella riga ", "à la ligne "),
(221, "Zeile unvollständig", "Line incomplete", "Riga incompleta", "Ligne incomplète"),
# Prompts of the then, else and comment columns.
(222, " Zeile, zu der gesprungen wird, wenn die Bedingung erfüllt ist (1 bis ", " Line to jump to when the condition is met (1 to ", " Riga a cui saltare se la condizione è soddisfatta (1 a ", " Ligne où sauter si la condition est remplie (1 à "),
(223, " Zeile, zu der gesprungen wird, wenn die Bedingung nicht erfüllt ist (1 bis ", " Line to jump to when the condition is not met (1 to ", " Riga a cui saltare se la condizione non è soddisfatta (1 a ", " Ligne où sauter si la condition n'est pas remplie (1 à "),
(224, " Kommentar zu Zeile ", " Comment on line ", " Commento alla riga ", " Commentaire de la ligne "),
(225, " eingeben (ohne Kommas)", " (no commas)", " (senza virgole)", " (sans virgules)"),
# The jump to an action number: its group and command names as the catalogue gives them.
(229, "Gehe zu", "Go to", "Vai a", "Aller à G"),
(230, "Aktion Nummer", "Aktion Nummer", "Aktion Nummer", "Aktion Nummer"),
# A refused cell value.
(231, "Parameter 1", "Parameter 1", "Parametro 1", "Paramètre 1"),
(232, " Minimum: ", " Minimum: ", " Minimo: ", " Minimum : "),
(233, " Maximum: ", " Maximum: ", " Massimo: ", " Maximum : "),
(234, "Bus", "Bus", "Bus", "Bus"),
(235, "Parameter 3", "Parameter 3", "Parametro 3", "Paramètre 3"),
(236, "Dann-Zeile", "Then line", "Riga allora", "Ligne alors"),
(237, "Sonst-Zeile", "Else line", "Riga altrimenti", "Ligne sinon"),
(238, "Kommentar", "Comment", "Commento", "Commentaire"),
(239, "Kommas sind im Kommentar nicht erlaubt. Sie wurden durch Leerzeichen ersetzt.", "Commas are not allowed in a comment. They were replaced by blanks.", "Le virgole non sono ammesse nel commento. Sono state sostituite da spazi.", "Les virgules ne sont pas permises dans un commentaire. Elles ont été remplacées par des blancs."),
(260, "Der Wert", "The value", "Il valore", "La valeur"),
(261, "liegt außerhalb der Grenzen.", "lies outside the limits.", "è fuori dai limiti.", "est hors des limites."),
# Labels above the grid.
(240, "Sequenz", "Sequence", "Sequenza", "Séquence"),
(241, "Lok-", "Loco", "Nome", "Nom de"),
(242, "name", "name", "loco", "loco"),
# The two check boxes above the grid.
(293, "Kommentar überspringen", "Skip comment", "Salta commento", "Sauter le commentaire"),
(294, "Angekreuzt springt der Cursor über die Kommentarspalte hinweg.", "Ticked, the cursor passes over the comment column.", "Se spuntato, il cursore salta la colonna dei commenti.", "Coché, le curseur passe par-dessus la colonne des commentaires."),
(295, "Fahrstrassenliste", "Route list", "Elenco itinerari", "Liste des itinéraires"),
(296, "Angekreuzt wird die Liste der Fahrstrassen immer angeboten, wenn eine Fahrstrasse eingegeben wird.", "Ticked, the list of routes is always offered when a route is entered.", "Se spuntato, l'elenco degli itinerari viene sempre offerto quando si inserisce un itinerario.", "Coché, la liste des itinéraires est toujours proposée quand un itinéraire est saisi."),
# The copy and move dialogs.
(156, "OK", "OK", "OK", "OK"),
(157, "Abbrechen", "Cancel", "Annulla", "Annuler"),
(166, "Aus Datei kopieren", "Copy from file", "Copia da file", "Copier depuis un fichier"),
(167, "Zeilen kopieren", "Copy lines", "Copia righe", "Copier des lignes"),
(168, "von Sequenz", "from sequence", "dalla sequenza", "de la séquence"),
(169, "nach Sequenz", "to sequence", "alla sequenza", "vers la séquence"),
(171, "nach Zeile ", "to line ", "alla riga ", "vers la ligne "),
(172, "bis Zeile ", "up to line ", "fino alla riga ", "jusqu'à la ligne "),
(173, "Nummer der Sequenz setzen für", "Set the sequence number for", "Imposta il numero di sequenza per", "Mettre le numéro de séquence pour"),
(174, "Timer", "timers", "timer", "minuteries"),
(175, "Zähler", "counters", "contatori", "compteurs"),
(176, "Flaggen", "flags", "flag", "drapeaux"),
(177, "Übernehmen", "Take over", "Riprendi", "Reprendre"),
(178, "Lokname", "loco name", "nome loco", "nom de loco"),
(179, "Bezeichnung", "title", "titolo", "titre"),
(180, " liegt außerhalb", " lies outside", " è fuori", " est hors"),
(181, " des Bereichs (1 bis ", " the range (1 to ", " dall'intervallo (1 a ", " de la plage (1 à "),
(182, "Von-Sequenz ", "Source sequence ", "Sequenza di origine ", "Séquence source "),
(183, "Nach-Sequenz ", "Destination sequence ", "Sequenza di destinazione ", "Séquence de destination "),
(184, "Von- und Nach-Sequenz sind gleich.", "Source and destination sequence are the same.", "Sequenza di origine e di destinazione coincidono.", "Les séquences source et destination sont les mêmes."),
(185, "Innerhalb einer Sequenz: Zeilen verschieben/kopieren.", "Inside a sequence: move/copy lines.", "In una sequenza: sposta/copia righe.", "Dans une séquence : déplacer/copier des lignes."),
(186, "Von-Zeile ", "First line ", "Riga iniziale ", "Première ligne "),
(187, "Nach-Zeile ", "Destination line ", "Riga di destinazione ", "Ligne de destination "),
(188, "Bis-Zeile ", "Last line ", "Riga finale ", "Dernière ligne "),
(189, "Eingabe prüfen", "Check the entry", "Controlla l'immissione", "Vérifier la saisie"),
(190, "Bitte prüfen: ", "Please check: ", "Controllare: ", "Veuillez vérifier : "),
(287, "Zeilen verschieben", "Move lines", "Sposta righe", "Déplacer des lignes"),
(288, "Zeilen kopieren", "Copy lines", "Copia righe", "Copier des lignes"),
(289, "Anpassen", "Adjust", "Adatta", "Adapter"),
(290, "Dann-/Sonst-Zeilen", "then/else lines", "righe allora/altrimenti", "lignes alors/sinon"),
(291, "Gehe-zu-Nummern", "go-to numbers", "numeri vai a", "numéros aller à"),
# Renaming a sequence and replacing a loco.
(121, "Sequenz umbenennen", "Rename sequence", "Rinomina sequenza", "Renommer la séquence"),
(122, "Neue Bezeichnung der Sequenz:", "New title of the sequence:", "Nuovo titolo della sequenza:", "Nouveau titre de la séquence :"),
(243, "Lok ersetzen", "Replace loco", "Sostituisci loco", "Remplacer la loco"),
(244, "Lok", "Loco", "Loco", "Loco"),
(245, "ersetzen durch", "replace with", "sostituire con", "remplacer par"),
(246, "Die Von-Zeile muss kleiner als die Bis-Zeile sein.", "The first line must be below the last line.", "La riga iniziale deve essere minore della riga finale.", "La première ligne doit être inférieure à la dernière."),
(247, "Die Zeilen dürfen nicht größer sein als ", "The lines must not be above ", "Le righe non possono superare ", "Les lignes ne doivent pas dépasser "),
(248, ".", ".", ".", "."),
# Finding a command.
(159, "Befehl suchen", "Find command", "Cerca comando", "Chercher une commande"),
(160, "Zeile", "Line", "Riga", "Ligne"),
(161, "Suchen", "Search", "Cerca", "Chercher"),
(162, "Vorheriger", "Previous", "Precedente", "Précédent"),
(163, "Nächster", "Next", "Successivo", "Suivant"),
(164, "Gehe zu", "Go to", "Vai a", "Aller à"),
(165, "Schließen", "Close", "Chiudi", "Fermer"),
# Copying from another timetable.
(148, "Fahrplan zum Kopieren wählen", "Choose the timetable to copy from", "Scegli l'orario da cui copiare", "Choisir l'horaire à copier"),
(149, "Fahrplan (*.fp3)|*.fp3|Alle Dateien|*.*", "Timetable (*.fp3)|*.fp3|All files|*.*", "Orario (*.fp3)|*.fp3|Tutti i file|*.*", "Horaire (*.fp3)|*.fp3|Tous les fichiers|*.*"),
(150, "Die Datei enthält keine Zeile der Sequenz ", "The file holds no line of sequence ", "Il file non contiene righe della sequenza ", "Le fichier ne contient aucune ligne de la séquence "),
# Refused line operations.
(298, "Zeile 1999 ist belegt; es kann keine Zeile eingefügt werden.", "Line 1999 is in use; no line can be inserted.", "La riga 1999 è occupata; non si può inserire alcuna riga.", "La ligne 1999 est occupée ; aucune ligne ne peut être insérée."),
(299, "Ein Sprung würde aus den Zeilen 1 bis 1999 fallen. Betroffene Zeilen: ", "A jump would fall outside lines 1 to 1999. Lines concerned: ", "Un salto cadrebbe fuori dalle righe da 1 a 1999. Righe interessate: ", "Un saut tomberait hors des lignes 1 à 1999. Lignes concernées : "),
# The jump report: title, explanation, entries (the kind letter is the 7th character after
# the four digits), close button and check box.
(134, "Sprungziele", "Jump targets", "Destinazioni dei salti", "Cibles des sauts"),
(135, "Nach dem Einfügen oder Ausschneiden einer Zeile", "After a line was inserted or cut", "Dopo l'inserimento o il taglio di una riga", "Après l'insertion ou la coupe d'une ligne"),
(136, "wurden die Sprungziele angepasst.", "the jump targets were adjusted.", "le destinazioni dei salti sono state adattate.", "les cibles des sauts ont été adaptées."),
(137, "Die folgenden Zeilen springen an die", "The following lines jump to the", "Le righe seguenti saltano al", "Les lignes suivantes sautent à"),
(138, "geänderte Stelle. Bitte prüfen.", "changed place. Please check them.", "punto modificato. Controllarle.", "l'endroit modifié. Veuillez les vérifier."),
(139, "J = Dann, N = Sonst, G = Gehe zu", "J = then, N = else, G = go to", "J = allora, N = altrimenti, G = vai a", "J = alors, N = sinon, G = aller à"),
(140, "Ein Klick wählt die Zeile.", "A click selects the line.", "Un clic seleziona la riga.", "Un clic choisit la ligne."),
(141, "Zeile   ", "Line    ", "Riga    ", "Ligne   "),
(142, "  ->  <  geänderte Stelle", "  ->  <  changed place", "  ->  <  punto modificato", "  ->  <  endroit modifié"),
(143, "Schließen", "Close", "Chiudi", "Fermer"),
(144, "Nicht mehr anzeigen", "Do not show again", "Non mostrare più", "Ne plus afficher"),
(145, "  ->  J  Dann-Zeile", "  ->  J  then line", "  ->  J  riga allora", "  ->  J  ligne alors"),
(146, "  ->  N  Sonst-Zeile", "  ->  N  else line", "  ->  N  riga altrimenti", "  ->  N  ligne sinon"),
(147, "  ->  G  Gehe zu", "  ->  G  go to", "  ->  G  vai a", "  ->  G  aller à"),
# New timetable.
(123, "Neuer Fahrplan", "New timetable", "Nuovo orario", "Nouvel horaire"),
(124, "Fahrplan (*.fp3)|*.fp3|Alle Dateien|*.*", "Timetable (*.fp3)|*.fp3|All files|*.*", "Orario (*.fp3)|*.fp3|Tutti i file|*.*", "Horaire (*.fp3)|*.fp3|Tous les fichiers|*.*"),
(125, "Datei vorhanden", "File exists", "File esistente", "Fichier existant"),
(126, "Die Datei ist schon vorhanden. Soll sie ersetzt werden?", "The file already exists. Replace it?", "Il file esiste già. Sostituirlo?", "Le fichier existe déjà. Faut-il le remplacer ?"),
(127, "Den ganzen Fahrplan leeren und einen neuen beginnen?", "Empty the whole timetable and start a new one?", "Svuotare l'intero orario e iniziarne uno nuovo?", "Vider tout l'horaire et en commencer un nouveau ?"),
(128, "Neu", "New", "Nuovo", "Nouveau"),
(129, "Ja: nur die angezeigte Sequenz leeren", "Yes: empty only the sequence shown", "Sì: svuota solo la sequenza mostrata", "Oui : vider seulement la séquence affichée"),
(130, "Nein: den ganzen Fahrplan leeren", "No: empty the whole timetable", "No: svuota l'intero orario", "Non : vider tout l'horaire"),
(131, "Abbrechen: nichts ändern", "Cancel: change nothing", "Annulla: non cambiare nulla", "Annuler : ne rien changer"),
(132, "Wirklich die Sequenz leeren?", "Really empty the sequence?", "Svuotare davvero la sequenza?", "Vraiment vider la séquence ?"),
(133, "Wirklich den ganzen Fahrplan leeren?", "Really empty the whole timetable?", "Svuotare davvero l'intero orario?", "Vraiment vider tout l'horaire ?"),
# Words the desk compares: block states.
(193, "BELEGT", "BELEGT", "BELEGT", "BELEGT"),
(194, "FREI", "FREI", "FREI", "FREI"),
(195, "ANGEFORDERT", "ANGEFORDERT", "ANGEFORDERT", "ANGEFORDERT"),
(196, "VERFÜGBAR", "VERFÜGBAR", "VERFÜGBAR", "VERFÜGBAR"),
# Signal aspects and requested.
(199, "HP0", "HP0", "HP0", "HP0"),
(200, "HP1", "HP1", "HP1", "HP1"),
(201, "HP2", "HP2", "HP2", "HP2"),
(202, "SH1", "SH1", "SH1", "SH1"),
(203, "ANGEFORDERT", "ANGEFORDERT", "ANGEFORDERT", "ANGEFORDERT"),
# After switching a turnout: wait, test.
(205, "WARTEN", "WARTEN", "WARTEN", "WARTEN"),
(206, "TESTEN", "TESTEN", "TESTEN", "TESTEN"),
# Turnout tests: diverging, straight, requested.
(208, "RUND", "RUND", "RUND", "RUND"),
(209, "GERADE", "GERADE", "GERADE", "GERADE"),
(210, "ANGEFORDERT", "ANGEFORDERT", "ANGEFORDERT", "ANGEFORDERT"),
# Counter comparisons: greater, less (only the first letter counts).
(212, "GRÖSSER", "GRÖSSER", "GRÖSSER", "GRÖSSER"),
(213, "KLEINER", "KLEINER", "KLEINER", "KLEINER"),
# Exit with an unsaved timetable.
(264, "Beenden", "Exit", "Esci", "Quitter"),
(265, "Der Fahrplan wurde geändert und nicht gespeichert.", "The timetable was changed and not saved.", "L'orario è stato modificato e non salvato.", "L'horaire a été modifié et non enregistré."),
(266, "Die Änderungen gehen verloren.", "The changes will be lost.", "Le modifiche andranno perse.", "Les modifications seront perdues."),
(267, "Trotzdem beenden?", "Exit anyway?", "Uscire comunque?", "Quitter quand même ?"),
# Save as.
(273, "Fahrplan speichern unter", "Save timetable as", "Salva orario con nome", "Enregistrer l'horaire sous"),
(274, "Fahrplan (*.fp3)|*.fp3|Alle Dateien|*.*", "Timetable (*.fp3)|*.fp3|All files|*.*", "Orario (*.fp3)|*.fp3|Tutti i file|*.*", "Horaire (*.fp3)|*.fp3|Tous les fichiers|*.*"),
# Open.
(300, "Fahrplan öffnen", "Open timetable", "Apri orario", "Ouvrir un horaire"),
(301, "Fahrplan (*.fp3)|*.fp3|Alle Dateien|*.*", "Timetable (*.fp3)|*.fp3|All files|*.*", "Orario (*.fp3)|*.fp3|Tutti i file|*.*", "Horaire (*.fp3)|*.fp3|Tous les fichiers|*.*"),
# Another timetable is opened while this one has unsaved changes.
(700, "Fahrplan geändert", "Timetable changed", "Orario modificato", "Horaire modifié"),
(701, "Der Fahrplan wurde geändert. Vorher speichern?", "The timetable was changed. Save it first?", "L'orario è stato modificato. Salvarlo prima?", "L'horaire a été modifié. L'enregistrer d'abord ?"),
# A timetable that cannot be written.
(702, "Fahrplan speichern", "Save timetable", "Salva orario", "Enregistrer l'horaire"),
(703, "Der Fahrplan konnte nicht gespeichert werden. Er gilt weiter als geändert.", "The timetable could not be saved. It still counts as changed.", "Non è stato possibile salvare l'orario. Resta considerato modificato.", "L'horaire n'a pas pu être enregistré. Il reste considéré comme modifié."),
# Help in a language that has no help pages: the English pages are shown.
(704, "Für diese Sprache gibt es die Hilfe nur auf Englisch.", "Help exists in English only for this language.", "Per questa lingua l'aiuto esiste solo in inglese.", "Pour cette langue, l'aide n'existe qu'en anglais."),
(705, "Hilfe", "Help", "Aiuto", "Aide"),
(706, "Die Hilfe-Seite wurde nicht gefunden: ", "The help page was not found: ", "Pagina di aiuto non trovata: ", "Page d'aide introuvable : "),
# A help page nothing on the system can show; the page's path follows.
(740, "Die Hilfeseite kann nicht geöffnet werden (kein Programm zum Anzeigen gefunden):", "The help page cannot be opened (no program to show it was found):", "Impossibile aprire la pagina della guida (nessun programma per visualizzarla):", "La page d'aide ne peut pas être ouverte (aucun programme pour l'afficher) :"),
# A timetable that could not be read whole: the window's title before the file name.
(707, "Nicht ganz gelesen: ", "Not read whole: ", "Non letto per intero: ", "Pas lu en entier : "),
# A typed character the timetable file cannot hold (%1: the character).
(708, "Das Zeichen %1 kann im Fahrplan nicht gespeichert werden.", "The character %1 cannot be stored in the timetable.", "Il carattere %1 non può essere salvato nell'orario.", "Le caractère %1 ne peut pas être enregistré dans l'horaire."),
# A loco typed into a loco cell that the loco database does not name (%1: the name).
(720, "Lok unbekannt", "Unknown loco", "Loco sconosciuta", "Loco inconnue"),
(721, "Die Lok %1 steht nicht in der Lok-Datenbank. Bitte eine Lok aus der Liste wählen.", "The loco %1 is not in the loco database. Please choose a loco from the list.", "La loco %1 non è nella banca dati delle loco. Scegliere una loco dall'elenco.", "La loco %1 n'est pas dans la base de données des locos. Veuillez choisir une loco dans la liste."),
# The printout's column head of group and command.
(110, "Gruppe  Befehl", "Group  Command", "Gruppo  Comando", "Groupe  Commande"),
# The loco database: a file of no record size (the path follows), a file that cannot be opened.
(119, "Die Lok-Datenbank hat keine gültige Größe: ", "The loco database has no valid size: ", "Il database delle loco non ha una dimensione valida: ", "La base des locos n'a pas une taille valide : "),
(120, "Die Lok-Datenbank RorOD_V3.dat kann nicht geöffnet werden. Es stehen keine Loknamen zur Auswahl.", "The loco database RorOD_V3.dat cannot be opened. No loco names can be chosen.", "Impossibile aprire il database delle loco RorOD_V3.dat. Nessun nome di loco disponibile.", "Impossible d'ouvrir la base des locos RorOD_V3.dat. Aucun nom de loco n'est proposé."),
# Import of older timetables: the pattern of the requester (its title is 283).
(151, "Alter Fahrplan (*.fpw)|*.fpw|Alle Dateien|*.*", "Older timetable (*.fpw)|*.fpw|All files|*.*", "Orario vecchio (*.fpw)|*.fpw|Tutti i file|*.*", "Ancien horaire (*.fpw)|*.fpw|Tous les fichiers|*.*"),
# The print dialog (256/257 are its buttons, 170/172 its line labels).
(152, "Drucken", "Print", "Stampa", "Imprimer"),
(153, "Aktuelle Sequenz ( ", "Current sequence ( ", "Sequenza attuale ( ", "Séquence actuelle ( "),
(154, "Sequenz Nr.", "Sequence no.", "Sequenza n.", "Séquence n°"),
(155, "Alle Sequenzen", "All sequences", "Tutte le sequenze", "Toutes les séquences"),
# The layout view: its caption before the diagram's path.
(158, "Gleisbild: ", "Track diagram: ", "Quadro binari: ", "Schéma des voies : "),
# A command picked in the layout view for a line that holds one already.
(249, "Zeile ersetzen", "Replace line", "Sostituisci riga", "Remplacer la ligne"),
(250, "Die Zeile enthält bereits den Befehl", "The line already holds the command", "La riga contiene già il comando", "La ligne contient déjà la commande"),
(251, "Soll die Zeile ", "Shall line ", "Sostituire la riga ", "Remplacer la ligne "),
(252, " ersetzt werden durch", " be replaced by", " con", " par"),
(253, "Die alte Zeile geht dabei verloren.", "The old line will be lost.", "La riga vecchia andrà persa.", "L'ancienne ligne sera perdue."),
# The popup of a picked object: the text before its number.
(254, "Block ", "Block ", "Blocco ", "Canton "),
(255, "Weiche ", "Turnout ", "Scambio ", "Aiguillage "),
(256, "Signal ", "Signal ", "Segnale ", "Signal "),
(257, "Taster ", "Push button ", "Pulsante ", "Bouton "),
(258, "Drehscheibe ", "Turntable ", "Piattaforma ", "Plaque tournante "),
(259, "LED ", "LED ", "LED ", "LED "),
(262, "Bahnübergang ", "Level crossing ", "Passaggio a livello ", "Passage à niveau "),
# The layout view's image cannot be made; a diagram that cannot be read (its name follows);
# the diagram requester's title and its two patterns.
(268, "Das Bild des Gleisbilds kann nicht angelegt werden.", "The image of the track diagram cannot be made.", "Impossibile creare l'immagine del quadro binari.", "Impossible de créer l'image du schéma des voies."),
(269, "Das Gleisbild kann nicht gelesen werden: ", "The track diagram cannot be read: ", "Impossibile leggere il quadro binari: ", "Impossible de lire le schéma des voies : "),
(270, "Gleisbild laden", "Load track diagram", "Carica quadro binari", "Charger un schéma des voies"),
(271, "Gleisbild (*.bws)", "Track diagram (*.bws)", "Quadro binari (*.bws)", "Schéma des voies (*.bws)"),
(272, "Alle Dateien", "All files", "Tutti i file", "Tous les fichiers"),
# Print orientation.
(280, "Querformat", "Landscape", "Orizzontale", "Paysage"),
(281, "Hochformat", "Portrait", "Verticale", "Portrait"),
# Import of older timetables: the requester's title and the note about SX address lines.
(283, "Alten Fahrplan importieren", "Import older timetable", "Importa orario vecchio", "Importer un ancien horaire"),
(284, "Die Befehle der Gruppe SX-Adresse haben als Bus den Bus der letzten Weiche des Gleisbilds erhalten.", "The commands of the group SX address were given the bus of the track diagram's last turnout.", "Ai comandi del gruppo Indirizzo SX è stato assegnato il bus dell'ultimo scambio del quadro binari.", "Les commandes du groupe Adresse SX ont reçu le bus du dernier aiguillage du schéma des voies."),
(285, "Bitte den Bus dieser Zeilen prüfen.", "Please check the bus of these lines.", "Controllare il bus di queste righe.", "Veuillez vérifier le bus de ces lignes."),
# The printout's page head: the sequence's name.
(286, "Name", "Name", "Nome", "Nom"),
# The layout view's status bar: "page 1 of" the pages of its zoom layout.
(302, "Seite", "Page", "Pagina", "Page"),
(303, "von", "of", "di", "sur"),
# A printer that cannot be opened.
(304, "Der Drucker kann nicht geöffnet werden.", "The printer cannot be opened.", "Impossibile aprire la stampante.", "Impossible d'ouvrir l'imprimante."),
# The print job's name.
(305, "Fahrplan", "Timetable", "Orario", "Horaire"),
]

# Command-text overlays, per language: (group letter, name, description) of each group. The
# key position of the group letter in the name is found by the generator; a name without
# the letter gets it appended after a blank. German keeps the built-in catalogue.
GROUPS = {
    "EN": [
        ("A", "SX address", "Set or clear bits of an SX bus address"),
        ("B", "Block", "Request or release a block"),
        ("C", "Central station", "Switch the command station's track power on or off"),
        ("D", "Sound", "Load a sound, switch it on or off"),
        ("E", "Route", "Request or release a route"),
        ("F", "Flag", "Set or clear a flag"),
        ("G", "Go to", "Go to a line"),
        ("H", "Help text", "Show a help text"),
        ("I", "Timer", "Set a timer and wait for it"),
        ("J", "Car object", "Control a car"),
        ("K", "Remark", "Enter a comment"),
        ("L", "Loco", "Drive a loco, light, direction and more"),
        ("M", "Marker", "Set or remove a marker"),
        ("N", "Load next", "Load timetables or sequences"),
        ("O", "Loco name", "Give the sequence its loco name"),
        ("P", "Picture", "Show a picture of the panel"),
        ("Q", "Barrier Q", "Work a level crossing"),
        ("R", "Push button R", "Switch a push button on or off"),
        ("S", "Signal", "Set a signal"),
        ("T", "Test", "Test states"),
        ("U", "Clock U", "Set the KALVORA clock, switch it on or off"),
        ("V", "VDisplay", "Set a text display"),
        ("W", "Switch", "Set a turnout"),
        ("X", "TurntableX", "Control a turntable"),
        ("Y", "LEDy", "Switch an LED on or off"),
        ("Z", "Counter Z", "Set a counter, count up or down"),
    ],
    "IT": [
        ("A", "Indirizzo SX", "Imposta o cancella bit di un indirizzo del bus SX"),
        ("B", "Blocco", "Richiedi o libera un blocco"),
        ("C", "Centrale", "Accendi o spegni la corrente di trazione"),
        ("D", "Suono", "Carica un suono, accendilo o spegnilo"),
        ("E", "Itinerario", "Richiedi o libera un itinerario"),
        ("F", "Bandiera", "Attiva o disattiva una bandiera"),
        ("G", "Vai a", "Vai a una riga"),
        ("H", "Testo di aiuto", "Mostra un testo di aiuto"),
        ("I", "Timer", "Imposta un timer e attendi"),
        ("J", "Oggetto auto", "Comanda un'automobile"),
        ("K", "Commento", "Inserisci un commento"),
        ("L", "Loco", "Guida una loco, luce, direzione e altro"),
        ("M", "Marcatura", "Imposta o togli una marcatura"),
        ("N", "Ricarica N", "Ricarica orari o sequenze"),
        ("O", "Nome loco", "Assegna alla sequenza il nome della loco"),
        ("P", "Immagine P", "Mostra un'immagine del quadro"),
        ("Q", "Barriera Q", "Comanda un passaggio a livello"),
        ("R", "Pulsante R", "Accendi o spegni un pulsante"),
        ("S", "Segnale", "Imposta un segnale"),
        ("T", "Test", "Verifica stati"),
        ("U", "Orologio U", "Imposta l'orologio KALVORA, accendilo o spegnilo"),
        ("V", "VDisplay", "Imposta un display di testo"),
        ("W", "Deviatoio W", "Imposta un deviatoio"),
        ("X", "PiattaformaX", "Comanda una piattaforma girevole"),
        ("Y", "LEDy", "Accendi o spegni un LED"),
        ("Z", "Contatore Z", "Imposta un contatore, aumenta o diminuisci"),
    ],
    "FR": [
        ("A", "Adresse SX", "Mettre ou effacer des bits d'une adresse du bus SX"),
        ("B", "Bloc", "Demander ou libérer un bloc"),
        ("C", "Centrale", "Allumer ou couper le courant de traction"),
        ("D", "Son D", "Charger un son, l'allumer ou l'éteindre"),
        ("E", "Itinéraire", "Demander ou libérer un itinéraire"),
        ("F", "Fanion", "Mettre ou effacer un fanion"),
        ("G", "Aller à G", "Aller à une ligne"),
        ("H", "Texte d'aide H", "Afficher un texte d'aide"),
        ("I", "Minuterie", "Lancer une minuterie et attendre"),
        ("J", "Objet auto J", "Commander une voiture"),
        ("K", "Commentaire K", "Saisir un commentaire"),
        ("L", "Loco", "Conduire une loco, feux, sens de marche et plus"),
        ("M", "Marque", "Poser ou retirer une marque"),
        ("N", "Recharger N", "Recharger des horaires ou des séquences"),
        ("O", "Nom de loco", "Donner à la séquence le nom de sa loco"),
        ("P", "Image P", "Afficher une image du poste"),
        ("Q", "Barrière Q", "Commander un passage à niveau"),
        ("R", "Bouton R", "Allumer ou éteindre un bouton"),
        ("S", "Signal", "Régler un signal"),
        ("T", "Test", "Tester des états"),
        ("U", "Horloge U", "Régler l'horloge KALVORA, l'allumer ou l'arrêter"),
        ("V", "VAffichage", "Régler un affichage de texte"),
        ("W", "Aiguille W", "Régler un aiguillage"),
        ("X", "Pont tournantX", "Commander un pont tournant"),
        ("Y", "LEDy", "Allumer ou éteindre une DEL"),
        ("Z", "Compteur Z", "Régler un compteur, compter ou décompter"),
    ],
}

# What a file reader skipped or changed, shown when a timetable is opened.
from read_problem_table import rows as _read_problem_rows  # noqa: E402

READ_PROBLEM_BASE = 801
TEXTS += _read_problem_rows(READ_PROBLEM_BASE)

# A save that failed, shown to the user: texts from the base on (common::SaveText).
from save_failure_table import rows as _save_failure_rows  # noqa: E402

SAVE_FAILURE_BASE = 960
TEXTS += _save_failure_rows(SAVE_FAILURE_BASE)

# Texts added with the recovery copies, the start messages and the loco database's own texts.
TEXTS += [
(790, 'Das Programm wurde mit ungesicherten Änderungen an %1 beendet; sie wurden in %2 aufbewahrt. Jetzt öffnen? Mit Nein bleibt die Kopie, wo sie ist.', 'The program was ended with unsaved changes to %1; they were kept in %2. Open them now? With No the copy stays where it is.', "Il programma è stato chiuso con modifiche non salvate a %1; sono state conservate in %2. Aprirle ora? Con No la copia resta dov'è.", 'Le programme a été fermé avec des modifications non enregistrées de %1 ; elles ont été conservées dans %2. Les ouvrir maintenant ? Avec Non, la copie reste où elle est.'),
(791, 'Die Sprachdatei %1 kann nicht gelesen werden; die mitgelieferte wird verwendet.', 'The language file %1 cannot be read; the shipped one is used instead.', 'Il file di lingua %1 non può essere letto; si usa quello fornito.', 'Le fichier de langue %1 ne peut pas être lu ; celui livré avec le programme est utilisé.'),
(792, 'Zeile %2 der Sprachdatei %1 ist beschädigt; die mitgelieferte wird verwendet.', 'Line %2 of the language file %1 is damaged; the shipped one is used instead.', 'La riga %2 del file di lingua %1 è danneggiata; si usa quello fornito.', 'La ligne %2 du fichier de langue %1 est endommagée ; celui livré avec le programme est utilisé.'),
(793, 'In der Sprachdatei %1 fehlt Text %2; die mitgelieferte wird verwendet.', 'The language file %1 lacks text %2; the shipped one is used instead.', 'Nel file di lingua %1 manca il testo %2; si usa quello fornito.', 'Il manque le texte %2 dans le fichier de langue %1 ; celui livré avec le programme est utilisé.'),
]
