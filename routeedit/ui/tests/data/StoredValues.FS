001%1250%Einfahrt Süd über Weiche 3 – Gleis 1 (€)
001%1251%  2.5
002%1250%Ausfahrt Nord: Gleis 2 - Strecke «Ost» ß
002%1253%Wahr
003%1250%  Rangierfahrt ins Abstellgleis Nr. 4  x
001%2005%000%Güterzug Ä1%  4
001%2005%000%V 200 ÖÜ€ß%  16
001%2000%003%frei%  1
003%2004%000%5%1%8%  9
002%3007%001%zu%  2
002%3004%127%8%0%0%  16
001%1234%003
001%1235%001%g
001%1243%001%Gleis 1: Zug €ß
001%1241%123%Güterzug BR 185
001%1240%0%0%Pfiff_lang1.wav
002%1234%002
002%1255%002%2147483.6
002%2243%001%Ausfahrt frei ä
