#pragma once
// The window's design-time layout as data: every placed control with its
// parent, position and size (client pixels at 96 dpi), caption or initial
// text, hint, font and tab order. The window is built by walking it: each
// control under its parent, and the tab chain in the order the table gives.
// Its texts are the Japanese source texts; the window shows them through
// base::Text with the context "Window".

#include "base/Texts.h"

#include <string_view>
#include <vector>

namespace layout {

enum class FontKey { W, A, B, C, D, E, F };

struct FontDef {
  FontKey key;
  const char* face;
  int heightPx;
};

struct ControlDef {
  const char* name;
  const char* parent;  // kFormName, or a control of the table listed before this one
  int left, top, width, height;
  const char* caption;  // caption or initial text; "" for none
  const char* hint;     // "" for none
  FontKey font;
  int tabOrder;  // place among its parent's children; -1: none
};

struct MenuDef {
  const char* name;
  const char* parent;  // "SDIAppMenu" for a top-level menu
  const char* caption;
  const char* hint;
};

inline constexpr const char* kFormName = "SDIAppForm";
inline constexpr const char* kAppTitle = NUMORIA_MARK("Window", "【ヌモリア！】");
inline constexpr const char* kFormCaption = NUMORIA_MARK("Window", "【ヌモリア！】　Ver．１．1");
inline constexpr int kFormLeft = 195, kFormTop = 139, kFormWidth = 608, kFormHeight = 460;
inline constexpr int kClientWidth = 600, kClientHeight = 406;
inline constexpr const char* kExitShortCut = "Alt+X";  // ShortCut 32856

inline constexpr FontDef kFonts[] = {
    {FontKey::W, "ＭＳ Ｐ明朝", 13},     {FontKey::A, "ＭＳ Ｐゴシック", 13},
    {FontKey::B, "ＭＳ Ｐ明朝", 12},     {FontKey::C, "ＭＳ Ｐ明朝", 16},
    {FontKey::D, "ＭＳ ゴシック", 13},   {FontKey::E, "ＭＳ Ｐゴシック", 16},
    {FontKey::F, "ＭＳ Ｐゴシック", 16},
};

inline constexpr ControlDef kControls[] = {
    {"SpeedPanel", "SDIAppForm", 0, 164, 600, 198, "", "", FontKey::W, 0},
    {"OpenBtn", "SpeedPanel", 12, 10, 31, 31, "", NUMORIA_MARK("Window", "検索範囲|検索範囲のディレクトリを指定します。"), FontKey::A, -1},
    {"SaveBtn", "SpeedPanel", 12, 61, 31, 31, "", NUMORIA_MARK("Window", "実行|置き換えを実行してファイルを保存します。"), FontKey::A, -1},
    {"ExitBtn", "SpeedPanel", 12, 112, 32, 30, "", NUMORIA_MARK("Window", "終了|プログラムを終了します。"), FontKey::A, -1},
    {"Label1", "SpeedPanel", 58, 70, 65, 13, NUMORIA_MARK("Window", "検索文字列"), "", FontKey::A, -1},
    {"Label2", "SpeedPanel", 58, 109, 65, 13, NUMORIA_MARK("Window", "置換文字列"), "", FontKey::A, -1},
    {"Copyright", "SpeedPanel", 280, 184, 312, 13, "Copyright (C) 1998-2026 Numoria Project", "",
     FontKey::A, -1},
    {"PathName", "SpeedPanel", 58, 18, 321, 21, NUMORIA_MARK("Window", "検索範囲のディレクトリ"), NUMORIA_MARK("Window", "検索範囲|検索範囲のディレクトリを指定します。"),
     FontKey::A, 0},
    {"FileName", "SpeedPanel", 400, 18, 124, 21, NUMORIA_MARK("Window", "ファイル名"), NUMORIA_MARK("Window", "ファイル名|検索するファイル名をワイルドカードで指定します。; で複数、! で除外。"),
     FontKey::A, 1},
    {"SubDir", "SpeedPanel", 58, 47, 241, 17, NUMORIA_MARK("Window", "検索範囲にサブディレクトリも含める"),
     NUMORIA_MARK("Window", "|検索範囲にｻﾌﾞﾃﾞｨﾚｸﾄﾘを含めるときにチェックします。"), FontKey::B, 2},
    {"Search", "SpeedPanel", 128, 70, 396, 21, "www.oldisp.com", NUMORIA_MARK("Window", "|検索する文字列を記入してください。"), FontKey::A, 3},
    {"Replace", "SpeedPanel", 128, 109, 396, 21, "www.newisp.com", NUMORIA_MARK("Window", "|置き換える文字列を記入してください。"), FontKey::A, 4},
    {"Confirm", "SpeedPanel", 58, 141, 140, 18, NUMORIA_MARK("Window", "置き換えの確認をする"), NUMORIA_MARK("Window", "|置き換えの度に、確認をするときにチェックしてください。"),
     FontKey::B, 5},
    {"ConfirmBox", "SpeedPanel", 197, 138, 305, 44, NUMORIA_MARK("Window", "確認"), NUMORIA_MARK("Window", "置換えて良ければ置換ボタン"), FontKey::C, 6},
    {"BtnDo", "ConfirmBox", 43, 14, 46, 24, NUMORIA_MARK("Window", "置換"), NUMORIA_MARK("Window", "置換えてから、次を探します。"), FontKey::C, 0},
    {"BtnNext", "ConfirmBox", 112, 14, 46, 24, NUMORIA_MARK("Window", "次へ"), NUMORIA_MARK("Window", "|これは置き換えずに、次を探します。"), FontKey::C, 1},
    {"BtnAll", "ConfirmBox", 179, 14, 45, 24, NUMORIA_MARK("Window", "全部"), NUMORIA_MARK("Window", "|このファイルのこれ以降をすべて置換えます。"), FontKey::C, 2},
    {"BtnStop", "ConfirmBox", 248, 14, 44, 24, NUMORIA_MARK("Window", "中断"), NUMORIA_MARK("Window", "|置換え操作を中断します。"), FontKey::C, 3},
    {"StatusBar", "SDIAppForm", 0, 362, 600, 44, "", "", FontKey::F, -1},
    {"Memo", "SDIAppForm", 0, 30, 600, 134, "", NUMORIA_MARK("Window", "|ここで編集した結果はファイルに保存されます。"), FontKey::D, 2},
    {"Panel1", "SDIAppForm", 0, 0, 600, 30, "", "", FontKey::W, 3},
    {"Target", "Panel1", 14, 8, 118, 16, NUMORIA_MARK("Window", "現在のファイル名"), NUMORIA_MARK("Window", "現在のファイル名"), FontKey::E, -1},
};

inline constexpr MenuDef kMenus[] = {
    {"FileMenu", "SDIAppMenu", NUMORIA_MARK("Window", "ﾌｧｲﾙ(&F)"), ""},
    {"PathSetItem", "FileMenu", NUMORIA_MARK("Window", "検索範囲(&P)..."), NUMORIA_MARK("Window", "検索範囲のディレクトリ指定します。")},
    {"ReplaceRunItem", "FileMenu", NUMORIA_MARK("Window", "置き換え実行(&R)"), NUMORIA_MARK("Window", "置き換えを実行して、ファイルを保存します。")},
    {"ListRunItem", "FileMenu", NUMORIA_MARK("Window", "置き換え箇所の一覧(&L)"), NUMORIA_MARK("Window", "ファイルを書き換えずに、置き換える箇所の一覧を表示します。")},
    {"UndoRunItem", "FileMenu", NUMORIA_MARK("Window", "直前の置き換えを元に戻す(&U)"), NUMORIA_MARK("Window", "直前の置き換えで書き換えたファイルを元に戻します。")},
    {"N1", "FileMenu", "-", ""},
    {"ExitItem", "FileMenu", NUMORIA_MARK("Window", "終了(&X)"), NUMORIA_MARK("Window", "このプログラムを終了します。")},
    {"OptionMenu", "SDIAppMenu", NUMORIA_MARK("Window", "ｵﾌﾟｼｮﾝ(&O)"), ""},
    {"DetectItem", "OptionMenu", NUMORIA_MARK("Window", "文字コードを自動判別する(&E)"), NUMORIA_MARK("Window", "ファイルごとに文字コードを判別して、その文字コードで書き換えます。")},
    {"RegexItem", "OptionMenu", NUMORIA_MARK("Window", "正規表現を使う(&R)"), NUMORIA_MARK("Window", "検索文字列を正規表現で探し、置換文字列の $1 などをグループで置き換えます。")},
    {"IgnoreCaseItem", "OptionMenu", NUMORIA_MARK("Window", "大文字と小文字を区別しない(&I)"), NUMORIA_MARK("Window", "英字の大文字と小文字を区別せずに探します。全角の英字も同様です。")},
    {"HelpMenu", "SDIAppMenu", NUMORIA_MARK("Window", "ﾍﾙﾌﾟ(&H)"), ""},
    {"AboutHowToUse", "HelpMenu", NUMORIA_MARK("Window", "使用方法(&H)"), NUMORIA_MARK("Window", "このプログラムの使用方法を解説する。")},
    {"AboutCM", "HelpMenu", NUMORIA_MARK("Window", "宣伝文句(&C)"), NUMORIA_MARK("Window", "雑誌などの紹介記事の原稿に使ってね。")},
    {"AboutVersion", "HelpMenu", NUMORIA_MARK("Window", "ﾊﾞｰｼﾞｮﾝ情報(&A)"), NUMORIA_MARK("Window", "このプログラムについて表示します。")},
};

const ControlDef& Control(std::string_view name);
const MenuDef& Menu(std::string_view name);
const FontDef& Font(FontKey key);

// The controls that Tab visits, in order: the form's children by tab
// order, a child that holds controls standing for its own children (so a
// container never takes the focus by Tab itself).
std::vector<std::string_view> TabChain();

}  // namespace layout
