<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>テキストファイルの文字列置換</source>
        <translation>Replaces a text by another in text files</translation>
    </message>
    <message>
        <source>フォルダのファイルで文字列を置き換え、集計を表示します。</source>
        <translation>Replaces a text by another in the files of a folder and prints the summary.</translation>
    </message>
    <message>
        <source>置き換えると何が起きるかを一覧にします。ファイルには書き込みません。</source>
        <translation>Lists what a replacement would do, writing nothing.</translation>
    </message>
    <message>
        <source>直前の置き換えを元に戻します。</source>
        <translation>Undoes the last run.</translation>
    </message>
    <message>
        <source>サブフォルダも検索する。</source>
        <translation>Search the subfolders too.</translation>
    </message>
    <message>
        <source>置換え箇所ごとに端末で確認する（y 置換、n 次へ、a 全部、q 中断）。</source>
        <translation>Ask on the terminal at each occurrence (y replace, n next, a all, q stop).</translation>
    </message>
    <message>
        <source>検索文字列を正規表現とする。</source>
        <translation>The search text is a regular expression.</translation>
    </message>
    <message>
        <source>英字の大文字と小文字を区別しない。</source>
        <translation>Ignore the case of letters.</translation>
    </message>
    <message>
        <source>文字コードを判別せず、すべてシステムのコード ページで読む。</source>
        <translation>Read every file in the system&apos;s code page, without detecting its encoding.</translation>
    </message>
    <message>
        <source>FOLDER と WILDCARD の代わりに、FILE に並んだファイルだけを順に検索する（1 行に 1 つ。- は標準入力）。</source>
        <translation>Search exactly the files listed in FILE, in their order, instead of FOLDER and WILDCARD (one a line; - for standard input).</translation>
    </message>
    <message>
        <source>--files-from のファイル名は改行ではなく NUL で区切られている（rg -l0、find -print0）。</source>
        <translation>The names in the --files-from list end with NUL, not a line break (rg -l0, find -print0).</translation>
    </message>
    <message>
        <source>統一 diff 形式で出力する（FOLDER で git apply や patch -p1 に渡せる）。集計は標準エラーへ。</source>
        <translation>Print a unified diff that git apply or patch -p1 accepts in FOLDER; the summary goes to standard error.</translation>
    </message>
    <message>
        <source>ファイルごとの置き換え箇所の数だけを表示する。</source>
        <translation>Print only the number of occurrences per file.</translation>
    </message>
    <message>
        <source>変更前の行の置き換え部分を赤、変更後を緑で表示する: never、always、auto（既定、端末のときだけ）。</source>
        <translation>Colour what is removed red and what is added green: never, always or auto (the default: on a terminal only).</translation>
    </message>
    <message>
        <source>直前の置き換えを元に戻し、戻したファイルと戻せなかったファイルを表示します。</source>
        <translation>Undoes the last run and lists the files it restored and those it left.</translation>
    </message>
    <message>
        <source>FOLDER の WILDCARD に合うテキストファイルで SEARCH を REPLACEMENT に置き換え、集計を表示します。</source>
        <translation>Replaces SEARCH by REPLACEMENT in the text files of FOLDER that match WILDCARD, and prints the summary.</translation>
    </message>
    <message>
        <source>
--files-from では FOLDER と WILDCARD を書きません。</source>
        <translation>
With --files-from, FOLDER and WILDCARD are left out.</translation>
    </message>
    <message>
        <source>検索文字列</source>
        <translation>The text to search for.</translation>
    </message>
    <message>
        <source>置換文字列</source>
        <translation>The text to put in its place.</translation>
    </message>
    <message>
        <source>検索するフォルダ</source>
        <translation>The folder to search.</translation>
    </message>
    <message>
        <source>ファイル名のワイルドカード（既定は *）。複数は ; か空白で区切り、! で除外（例 &apos;*.c;*.h;!build/&apos;）</source>
        <translation>The file-name wildcard (default *); several separated by ; or spaces, ! excludes (e.g. &apos;*.c;*.h;!build/&apos;).</translation>
    </message>
    <message>
        <source>--files-from では SEARCH REPLACEMENT だけを指定してください。</source>
        <translation>with --files-from expects SEARCH REPLACEMENT only.</translation>
    </message>
    <message>
        <source>-s と --files-from は一緒に使えません。</source>
        <translation>-s cannot go with --files-from.</translation>
    </message>
    <message>
        <source>検索文字列が空です。</source>
        <translation>SEARCH is empty.</translation>
    </message>
    <message>
        <source>--files-from の FILE が空です。</source>
        <translation>--files-from: FILE is empty.</translation>
    </message>
    <message>
        <source>SEARCH REPLACEMENT FOLDER [WILDCARD] を指定してください。</source>
        <translation>expects SEARCH REPLACEMENT FOLDER [WILDCARD].</translation>
    </message>
    <message>
        <source>-0 は --files-from と使います。</source>
        <translation>-0 goes with --files-from.</translation>
    </message>
    <message>
        <source>フォルダが空です。</source>
        <translation>FOLDER is empty.</translation>
    </message>
    <message>
        <source>WILDCARD &apos;%1&apos; はフォルダです。FOLDER は一つだけです（ワイルドカードには * か ? を）。</source>
        <translation>WILDCARD &apos;%1&apos; is a folder; give one FOLDER only (a wildcard holds * or ?).</translation>
    </message>
    <message>
        <source>
コマンド:
</source>
        <translation>
Commands:
</translation>
    </message>
    <message>
        <source>
コマンドなしではウィンドウを開きます。
コマンドの引数とオプションは numoria COMMAND --help で表示します。
</source>
        <translation>
Without a command, the window opens.
Run numoria COMMAND --help for a command&apos;s arguments and options.
</translation>
    </message>
    <message>
        <source>&apos;%1&apos; はコマンドではありません。&apos;%2&apos; のことですか？</source>
        <translation>&apos;%1&apos; is not a command. Did you mean &apos;%2&apos;?</translation>
    </message>
    <message>
        <source>&apos;%1&apos; はコマンドではありません。コマンドは numoria --help で表示します。</source>
        <translation>&apos;%1&apos; is not a command. Run numoria --help for the commands.</translation>
    </message>
    <message>
        <source>引数は取りません。</source>
        <translation>takes no arguments.</translation>
    </message>
    <message>
        <source>--diff と --count は同時に指定できません。</source>
        <translation>--diff and --count cannot be used together.</translation>
    </message>
    <message>
        <source>--color には never、always、auto のどれかを指定してください。</source>
        <translation>--color expects never, always or auto.</translation>
    </message>
    <message>
        <source>-c と --files-from - は一緒に使えません（標準入力はファイルの一覧です）。</source>
        <translation>-c cannot go with --files-from - (standard input holds the list).</translation>
    </message>
    <message>
        <source>-c には標準入力が端末であることが必要です。</source>
        <translation>-c needs a terminal on standard input.</translation>
    </message>
    <message>
        <source>replace、list、undo のどれか（下記）</source>
        <translation>replace, list or undo (below).</translation>
    </message>
</context>
<context>
    <name>Failure</name>
    <message>
        <source>ﾌｧｲﾙ %s は開けません</source>
        <translation>Cannot open the file %s</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %s を作成できません</source>
        <translation>Cannot write the file %s</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %s で正規表現の照合が限度を越えました</source>
        <translation>The regular expression went past the matching limits in the file %s</translation>
    </message>
    <message>
        <source>ｽﾄﾘｰﾑへの書き込みｴﾗｰ</source>
        <translation>Error writing to the stream</translation>
    </message>
    <message>
        <source>文字列の大きさが ﾒﾓ の制限を越えました</source>
        <translation>The text is larger than the editor can hold</translation>
    </message>
    <message>
        <source>。ﾌｧｲﾙ %s の元の内容は ﾊﾞｯｸｱｯﾌﾟ %s にあります</source>
        <translation>; the old content of the file %s is in the backup %s</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %s の保存が途中で中断されています。ﾊﾞｯｸｱｯﾌﾟ %s を確かめてください</source>
        <translation>A save of the file %s was cut off; please check the backup %s</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %s の保存が途中で中断されています。一時ﾌｧｲﾙ %s を確かめてください</source>
        <translation>A save of the file %s was cut off; please check the temporary file %s</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %s は他のﾌﾟﾛｾｽが保存しています</source>
        <translation>Another process is saving the file %s</translation>
    </message>
    <message>
        <source>別の置き換えか元に戻す操作が実行中です</source>
        <translation>Another replacement or undo is running</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %s を元に戻せません。元の内容は ﾊﾞｯｸｱｯﾌﾟ %s にあります</source>
        <translation>Cannot restore the file %s; its old content is in the backup %s</translation>
    </message>
    <message>
        <source>: ﾌｧｲﾙ %s</source>
        <translation>: file %s</translation>
    </message>
</context>
<context>
    <name>Run</name>
    <message>
        <source>置換えが終了しました。</source>
        <translation>Replacement finished.</translation>
    </message>
    <message>
        <source>置換え箇所の一覧が終了しました。</source>
        <translation>Listing finished.</translation>
    </message>
    <message>
        <source>元に戻す置換えはありません。</source>
        <translation>There is no run to undo.</translation>
    </message>
    <message>
        <source>%1&#x3000;［%2］</source>
        <translation>%1 [%2]</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ %1 はありません</source>
        <translation>Folder %1 does not exist</translation>
    </message>
    <message>
        <source>%1 はﾌｫﾙﾀﾞではありません</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ %1 を開く権限がありません</source>
        <translation>No permission to open the folder %1</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ %1 は開いているﾌｧｲﾙが多すぎて開けません</source>
        <translation>Cannot open the folder %1: too many open files</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ %1 を読めません</source>
        <translation>Cannot read the folder %1</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ %1 は検索中に変わりました</source>
        <translation>Folder %1 changed during the search</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ %1 は上位のﾌｫﾙﾀﾞと同じものです</source>
        <translation>Folder %1 is the same as a folder above it</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %1 は開けません</source>
        <translation>Cannot open the file %1</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %1 は ﾒﾓ の制限を越えるので検索できません</source>
        <translation>File %1 is too large for the editor and was not searched</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %1 は %2 で置換文字列の「%3」を表せません</source>
        <translation>File %1 is in %2, which cannot hold the replacement&apos;s character &quot;%3&quot;</translation>
    </message>
    <message>
        <source>検索する文字列を正規表現として読めません</source>
        <translation>The search text cannot be read as a regular expression</translation>
    </message>
    <message>
        <source>正規表現の照合が限度を越えました: </source>
        <translation>The regular expression went past the matching limits: </translation>
    </message>
    <message>
        <source>( を閉じる ) がありません</source>
        <translation>missing ) to close a (</translation>
    </message>
    <message>
        <source>対応する ( のない ) があります</source>
        <translation>a ) without its (</translation>
    </message>
    <message>
        <source>文字クラスの [ を閉じる ] がありません</source>
        <translation>missing ] to close a character class</translation>
    </message>
    <message>
        <source>繰り返しの指定の前に、繰り返せるものがありません</source>
        <translation>nothing to repeat before the repetition</translation>
    </message>
    <message>
        <source>\ の後に文字がありません</source>
        <translation>nothing after \</translation>
    </message>
    <message>
        <source>\c の後に文字がありません</source>
        <translation>nothing after \c</translation>
    </message>
    <message>
        <source>\ の後の文字は使えません</source>
        <translation>unknown escape after \</translation>
    </message>
    <message>
        <source>この \ の指定は文字クラスの中では使えません</source>
        <translation>this escape cannot be used in a character class</translation>
    </message>
    <message>
        <source>参照するグループがありません</source>
        <translation>the group referred to does not exist</translation>
    </message>
    <message>
        <source>正規表現の誤り（%1 文字目）: %2</source>
        <translation>Error in the regular expression (character %1): %2</translation>
    </message>
    <message>
        <source>置換文字列の誤り（%1 文字目）: %2</source>
        <translation>Error in the replacement (character %1): %2</translation>
    </message>
    <message>
        <source>置換文字列のグループ %1 は検索する文字列にありません</source>
        <translation>The replacement&apos;s group %1 is not in the search text</translation>
    </message>
    <message>
        <source>${ を閉じる } がありません</source>
        <translation>missing } to close ${</translation>
    </message>
    <message>
        <source>\ の後に文字がありません</source>
        <translation>nothing after \</translation>
    </message>
    <message>
        <source>中断&#x3000;書き込めません&#x3000;</source>
        <translation>stopped    cannot write             </translation>
    </message>
    <message>
        <source>中断&#x3000;ﾒﾓ の制限を越えます&#x3000;</source>
        <translation>stopped    too large for editor     </translation>
    </message>
    <message>
        <source>中断&#x3000;開けません&#x3000;</source>
        <translation>stopped    cannot open              </translation>
    </message>
    <message>
        <source>中断&#x3000;保存の途中で残ったﾊﾞｯｸｱｯﾌﾟがあります&#x3000;</source>
        <translation>stopped    backup of a cut-off save </translation>
    </message>
    <message>
        <source>&#x3000;［%1］</source>
        <translation> [%1]</translation>
    </message>
    <message>
        <source>【</source>
        <translation>[</translation>
    </message>
    <message>
        <source>】</source>
        <translation>]</translation>
    </message>
    <message>
        <source>%1 箇所&#x3000;%2</source>
        <translation>%1 found  %2</translation>
    </message>
    <message>
        <source>対象外&#x3000;NUL を含みます&#x3000;</source>
        <translation>skipped    holds NUL                </translation>
    </message>
    <message>
        <source>対象外&#x3000;%1 で表せない文字があります&#x3000;</source>
        <translation>skipped    %1 cannot hold a character  </translation>
    </message>
    <message>
        <source>検索ディレクトリ数＝ </source>
        <translation>Folders searched:     </translation>
    </message>
    <message>
        <source>検索ファイル数&#x3000;&#x3000;＝ </source>
        <translation>Files searched:       </translation>
    </message>
    <message>
        <source>書換えファイル数&#x3000;＝ </source>
        <translation>Files rewritten:      </translation>
    </message>
    <message>
        <source>置換えた回数&#x3000;&#x3000;&#x3000;＝ </source>
        <translation>Replacements made:    </translation>
    </message>
    <message>
        <source>置換えない回数&#x3000;&#x3000;＝ </source>
        <translation>Occurrences skipped:  </translation>
    </message>
    <message>
        <source>戻せません&#x3000;変更されています&#x3000;</source>
        <translation>not restored   changed since    </translation>
    </message>
    <message>
        <source>戻せません&#x3000;見つかりません&#x3000;</source>
        <translation>not restored   not found        </translation>
    </message>
    <message>
        <source>戻せません&#x3000;ﾌｫﾙﾀﾞが移動か置換されています&#x3000;</source>
        <translation>not restored   folder moved or replaced   </translation>
    </message>
    <message>
        <source>戻せません&#x3000;読めません&#x3000;</source>
        <translation>not restored   cannot read      </translation>
    </message>
    <message>
        <source>戻せません&#x3000;書き込めません&#x3000;</source>
        <translation>not restored   cannot write     </translation>
    </message>
    <message>
        <source>戻せません&#x3000;記録が壊れています&#x3000;</source>
        <translation>not restored   record damaged   </translation>
    </message>
    <message>
        <source>記録が壊れています&#x3000;</source>
        <translation>record damaged   </translation>
    </message>
    <message>
        <source>戻しました&#x3000;</source>
        <translation>restored       </translation>
    </message>
    <message>
        <source>戻したファイル数&#x3000;＝ </source>
        <translation>Files restored:      </translation>
    </message>
    <message>
        <source>戻せないファイル数＝ </source>
        <translation>Files not restored:  </translation>
    </message>
    <message>
        <source>記録は残しました。もう一度元に戻すと続きを試みます。</source>
        <translation>The record is kept: undo again to retry the rest.</translation>
    </message>
    <message>
        <source>置換えの記録が壊れています。</source>
        <translation>The record of the run is damaged.</translation>
    </message>
    <message>
        <source>置換えを一部元に戻せませんでした。</source>
        <translation>Some files of the run could not be restored.</translation>
    </message>
    <message>
        <source>置換えを元に戻しました。</source>
        <translation>The run is undone.</translation>
    </message>
</context>
<context>
    <name>Terminal</name>
    <message>
        <source>置換(y) 次へ(n) 全部(a) 中断(q)? </source>
        <translation>Replace (y) Skip (n) All (a) Stop (q)? </translation>
    </message>
    <message>
        <source>戻しています  </source>
        <translation>Restoring  </translation>
    </message>
    <message>
        <source>検索 %1  書換え %2  </source>
        <translation>Searched %1  Rewritten %2  </translation>
    </message>
    <message>
        <source>標準出力に書き込めません</source>
        <translation>cannot write to standard output</translation>
    </message>
    <message>
        <source>中断しました</source>
        <translation>stopped</translation>
    </message>
</context>
<context>
    <name>Widgets</name>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>このファイルは読み取り専用です。</source>
        <translation>This file is read-only.</translation>
    </message>
    <message>
        <source>このファイルのあるフォルダには書き込めません。</source>
        <translation>The folder of this file cannot be written.</translation>
    </message>
    <message>
        <source>
別のファイルを選んでください。</source>
        <translation>
Please choose another file.</translation>
    </message>
    <message>
        <source>
パスが存在しません。
パスが正しいかどうか確認してください。</source>
        <translation>
The path does not exist.
Please check that the path is right.</translation>
    </message>
    <message>
        <source>
ファイルが見つかりません。
ファイル名が正しいかどうか確認してください。</source>
        <translation>
File not found.
Please check that the file name is right.</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>【ヌモリア！】</source>
        <translation>Numoria</translation>
    </message>
    <message>
        <source>【ヌモリア！】&#x3000;Ver．１．1</source>
        <translation>Numoria 1.1</translation>
    </message>
    <message>
        <source>検索範囲|検索範囲のディレクトリを指定します。</source>
        <translation>Folder|Choose the folder to search.</translation>
    </message>
    <message>
        <source>実行|置き換えを実行してファイルを保存します。</source>
        <translation>Run|Replace and save the files.</translation>
    </message>
    <message>
        <source>終了|プログラムを終了します。</source>
        <translation>Exit|Quit the program.</translation>
    </message>
    <message>
        <source>検索文字列</source>
        <translation>Search for</translation>
    </message>
    <message>
        <source>置換文字列</source>
        <translation>Replace by</translation>
    </message>
    <message>
        <source>検索範囲のディレクトリ</source>
        <translation>Folder to search</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>File names</translation>
    </message>
    <message>
        <source>ファイル名|検索するファイル名をワイルドカードで指定します。; で複数、! で除外。</source>
        <translation>File names|The names of the files to search, as a wildcard; several separated by ;, and ! excludes.</translation>
    </message>
    <message>
        <source>検索範囲にサブディレクトリも含める</source>
        <translation>Search the subfolders too</translation>
    </message>
    <message>
        <source>|検索範囲にｻﾌﾞﾃﾞｨﾚｸﾄﾘを含めるときにチェックします。</source>
        <translation>|Check to search the subfolders of the folder too.</translation>
    </message>
    <message>
        <source>|検索する文字列を記入してください。</source>
        <translation>|Type the text to search for.</translation>
    </message>
    <message>
        <source>|置き換える文字列を記入してください。</source>
        <translation>|Type the text to put in its place.</translation>
    </message>
    <message>
        <source>置き換えの確認をする</source>
        <translation>Confirm each one</translation>
    </message>
    <message>
        <source>|置き換えの度に、確認をするときにチェックしてください。</source>
        <translation>|Check to be asked before each replacement.</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Replace?</translation>
    </message>
    <message>
        <source>置換えて良ければ置換ボタン</source>
        <translation>Click Yes to replace this one</translation>
    </message>
    <message>
        <source>置換</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>置換えてから、次を探します。</source>
        <translation>Replace this one, then find the next.</translation>
    </message>
    <message>
        <source>次へ</source>
        <translation>No</translation>
    </message>
    <message>
        <source>|これは置き換えずに、次を探します。</source>
        <translation>|Leave this one, and find the next.</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>|このファイルのこれ以降をすべて置換えます。</source>
        <translation>|Replace all the rest of this file.</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>|置換え操作を中断します。</source>
        <translation>|Stop replacing.</translation>
    </message>
    <message>
        <source>|ここで編集した結果はファイルに保存されます。</source>
        <translation>|What you edit here is saved to the file.</translation>
    </message>
    <message>
        <source>現在のファイル名</source>
        <translation>Current file</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>検索範囲(&amp;P)...</source>
        <translation>Choose &amp;Folder...</translation>
    </message>
    <message>
        <source>検索範囲のディレクトリ指定します。</source>
        <translation>Choose the folder to search.</translation>
    </message>
    <message>
        <source>置き換え実行(&amp;R)</source>
        <translation>&amp;Replace</translation>
    </message>
    <message>
        <source>置き換えを実行して、ファイルを保存します。</source>
        <translation>Replace, and save the files.</translation>
    </message>
    <message>
        <source>置き換え箇所の一覧(&amp;L)</source>
        <translation>&amp;List Replacements</translation>
    </message>
    <message>
        <source>ファイルを書き換えずに、置き換える箇所の一覧を表示します。</source>
        <translation>List what a replacement would change, without writing any file.</translation>
    </message>
    <message>
        <source>直前の置き換えを元に戻す(&amp;U)</source>
        <translation>&amp;Undo Last Replacement</translation>
    </message>
    <message>
        <source>直前の置き換えで書き換えたファイルを元に戻します。</source>
        <translation>Restore the files that the last replacement rewrote.</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>このプログラムを終了します。</source>
        <translation>Quit this program.</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>文字コードを自動判別する(&amp;E)</source>
        <translation>Detect &amp;Encodings</translation>
    </message>
    <message>
        <source>ファイルごとに文字コードを判別して、その文字コードで書き換えます。</source>
        <translation>Read and write each file in its own encoding, detected from its bytes.</translation>
    </message>
    <message>
        <source>正規表現を使う(&amp;R)</source>
        <translation>&amp;Regular Expression</translation>
    </message>
    <message>
        <source>検索文字列を正規表現で探し、置換文字列の $1 などをグループで置き換えます。</source>
        <translation>Search for a regular expression; $1 and the like in the replacement stand for its groups.</translation>
    </message>
    <message>
        <source>大文字と小文字を区別しない(&amp;I)</source>
        <translation>&amp;Ignore Case</translation>
    </message>
    <message>
        <source>英字の大文字と小文字を区別せずに探します。全角の英字も同様です。</source>
        <translation>Match letters in either case, full-width letters too.</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>使用方法(&amp;H)</source>
        <translation>&amp;How to Use</translation>
    </message>
    <message>
        <source>このプログラムの使用方法を解説する。</source>
        <translation>Explain how to use this program.</translation>
    </message>
    <message>
        <source>宣伝文句(&amp;C)</source>
        <translation>&amp;Blurb</translation>
    </message>
    <message>
        <source>雑誌などの紹介記事の原稿に使ってね。</source>
        <translation>A text for magazines and reviews to quote.</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>このプログラムについて表示します。</source>
        <translation>Show what this program is.</translation>
    </message>
    <message>
        <source>検索するディレクトリでファイルを選ぶ</source>
        <translation>Choose a file in the folder to search</translation>
    </message>
    <message>
        <source>すべてのﾌｧｲﾙ (*.*)|*.*|テキストファイル(*.txt)|*.txt|HTMLファイル(*.htm, *.html)|*.htm;*.html</source>
        <translation>All files (*.*)|*.*|Text files (*.txt)|*.txt|HTML files (*.htm, *.html)|*.htm;*.html</translation>
    </message>
    <message>
        <source>「%1」(%2)</source>
        <translation>&quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>%1 はシフトJISで表せない文字なので入力できません。</source>
        <translation>%1 cannot be typed: Shift-JIS has no such character.</translation>
    </message>
    <message>
        <source>%1 は入力できない文字です。</source>
        <translation>%1 cannot be typed here.</translation>
    </message>
    <message>
        <source>直前の置き換えを元に戻しますか？

フォルダ：%1
日時：%2
ファイル数：%3

これらのファイルを置き換える前の内容に戻します。</source>
        <translation>Undo the last replacement?

Folder: %1
Time: %2
Files: %3

These files get back the content they had before it.</translation>
    </message>
    <message>
        <source>このプログラムの使用方法</source>
        <translation>How to use this program</translation>
    </message>
    <message>
        <source>このプログラムについて</source>
        <translation>About this program</translation>
    </message>
    <message>
        <source>このプログラムのできるまで</source>
        <translation>How this program came about</translation>
    </message>
</context>
</TS>
