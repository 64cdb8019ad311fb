// Every Japanese text the programs show, in one place. The reports, the checker's
// complaints and the usage screens are compared byte for byte by users' scripts and by
// our tests: a text here is changed only on purpose, never tidied.
// Placeholders (%s, %d, %p) are filled in order by FillTemplate (base/text.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zeltra::messages {

// The error report's first two lines: class, module, address; message, full stop.
inline constexpr std::u16string_view kReportTemplate = u"%s がモジュール %s の %p で発生しました。\r\n%s%s\r\n";

// The error classes (base/errors.h).
inline constexpr std::u16string_view kFOpenTemplate = u"ファイル %s は開けません。 %s ";
inline constexpr std::u16string_view kFCreateTemplate = u"ファイル \"%s\" を作成できません。%s";
inline constexpr std::u16string_view kReadError = u"ストリームからの読み取りエラー";
inline constexpr std::u16string_view kWriteError = u"ストリームへの書き込みエラー";
inline constexpr std::u16string_view kOutOfMemory = u"メモリが足りません";
inline constexpr std::u16string_view kInvalidGraphic = u"ビットマップイメージが不正です";
inline constexpr std::u16string_view kDisplayDataTemplate =
    u"表示データ %d 行目の %d 番目の値 \"%s\" が正しくありません。%s";

// EInOutError: the texts of the I/O layer's codes, and the text of any other code.
struct TInOutText {
  std::int32_t code;
  std::u16string_view text;
};
inline constexpr std::array<TInOutText, 7> kInOutTexts{{
    {2, u"指定されたファイルが見つかりません"},
    // Names a file that the program never supplies, so its placeholder stays as it stands.
    {3, u"不正なファイル名 - %s"},
    {4, u"開かれたファイルが多すぎます。"},
    {5, u"ファイルへのアクセスが拒否されました"},
    {100, u"ファイルの末尾以降を読み取りました"},
    {101, u"ディスクがいっぱいです"},
    {106, u"入力値が数値ではありません"},
}};
inline constexpr std::u16string_view kUnnamedInOutTemplate = u"I/O エラー (%d)";

// The display data checker: what belongs where the text found does not fit.
inline constexpr std::u16string_view kValueForm = u"値は 0x と大文字の 16 進数 2 桁です";
inline constexpr std::u16string_view kAfterValue = u"値の後はコンマか行末 (CR LF) です";
inline constexpr std::u16string_view kOtherCountTemplate = u"この行の値は %d 個ですが、1 行目は %d 個です";
inline constexpr std::u16string_view kMultipleOfThree = u"1 行の値の数は 3 の倍数です";
inline constexpr std::u16string_view kNoValues = u"行に値がありません";
inline constexpr std::u16string_view kNoLines = u"ファイルに行がありません";
inline constexpr std::u16string_view kNoLineEnd = u"最後の行に行末 (CR LF) がありません";

// A picture too large to write: the preview's and the fitted one's reports end with the
// limit, filled in as their last field.
inline constexpr std::u16string_view kBmpFileLimit = u"BMP ファイルは 2147483647 バイトまでです";
// The preview picture.
inline constexpr std::u16string_view kPictureTooLargeTemplate = u"プレビュー画像 %d x %d ピクセルは大きすぎます。%s";

// The programs' parameters. The unknown-name message lists the program's own names,
// filled in from its parameter table.
inline constexpr std::u16string_view kUnknownParameterTemplate = u"パラメータ \"%s\" は使えません。使えるのは %s です";
inline constexpr std::u16string_view kNoInputParameter =
    u"パラメータ i がありません。i=表示データファイル を指定してください";
inline constexpr std::u16string_view kFitNoInputParameter =
    u"パラメータ i がありません。i=BMPファイル を指定してください";
// A parameter that names a file that is not there: the parameter's name, the path.
inline constexpr std::u16string_view kNoFileTemplate = u"パラメータ %s のファイル \"%s\" がありません";
// A bad value: the parameter as given, then what its values are, made by one of the
// patterns below from the parameter's name (tool/parameters.h) or, for a size, its own.
inline constexpr std::u16string_view kBadValueTemplate = u"パラメータ \"%s\" の値が正しくありません。%s";
// The words joined by ", ".
inline constexpr std::u16string_view kWordsRuleTemplate = u"%s は %s のどれかです";
inline constexpr std::u16string_view kTwoWordsRuleTemplate = u"%s は %s か %s です";
inline constexpr std::u16string_view kIntegerRuleTemplate = u"%s は %d から %d までの整数です";
inline constexpr std::u16string_view kHexColourRuleTemplate = u"%s は 16 進数 6 桁 (RRGGBB) です";
// The sign's colour names joined by ", ".
inline constexpr std::u16string_view kSignColourRuleTemplate = u"%s は %s か RRGGBB (各 2 桁は 00 か FF) です";
inline constexpr std::u16string_view kFitSizeTemplate =
    u"パラメータ \"%s\" の値が正しくありません。size は 幅x高さ で、幅は 1 以上、高さは 8 の倍数です";
inline constexpr std::u16string_view kTextSizeTemplate =
    u"パラメータ \"%s\" の値が正しくありません。size は 幅x高さ で、幅は 0 (いちばん長い行の幅) 以上、高さは 8 "
    u"の倍数です";
// The fitted picture too large for a BMP file.
inline constexpr std::u16string_view kFitPictureTooLargeTemplate = u"画像 %d x %d ピクセルは大きすぎます。%s";

// A picture of another format than BMP (picture/): the format's name, then what is
// wrong; the library's own text (in English, with its code) where it found it.
inline constexpr std::u16string_view kPictureBadTemplate = u"%s ファイルが正しくありません。%s";
inline constexpr std::u16string_view kPictureLibraryTemplate = u"%s: %s (エラー %d)";
inline constexpr std::u16string_view kPictureCutShort = u"ファイルが途中で終わっています";
inline constexpr std::u16string_view kInputPictureTooLargeTemplate =
    u"%s ファイルの画像 %d x %d ピクセルは大きすぎます。%s";
// The limit of every picture read, that of the BMP input, filled in as the last field above.
inline constexpr std::u16string_view kPictureInputLimit =
    u"読める画像は、24 ビットの BMP ファイルにして画素が 2147483647 バイトまでの大きさです";
// The same for a picture held whole while it is read (an interlaced PNG, a JPEG turned by its EXIF orientation).
inline constexpr std::u16string_view kPictureHeldLimit =
    u"インターレースの PNG と EXIF の向きで回す JPEG は、画素を RGBA で 2147483647 バイトまで読めます";

// The usage screens' description lines.
inline constexpr std::u16string_view kBmp2csvDescription = u"\tBMPファイルをZELTRA用データ(CSV)に変換します。";
inline constexpr std::u16string_view kCsv2bmpDescription =
    u"\tZELTRA用データ(CSV)を検査し、表示のプレビュー画像(BMP)に変換します。";
inline constexpr std::u16string_view kFitDescription = u"\tBMPファイルを表示板の大きさと色に合わせたBMPに変換します。";

// The text program: its message's text and markup, the fonts and the layout (text/).
// A character is named as U+XXXX with the character itself, as the missing list shows it.
// A text's bytes that are not a character of its encoding (UTF-8, UTF-16 LE, cp932...).
inline constexpr std::u16string_view kTextInvalidEncodingTemplate =
    u"テキストのバイト位置 %d (先頭が 0) が %s として正しくありません";
// Added to the UTF-8 one where encoding=auto found the file no cp932 either.
inline constexpr std::u16string_view kTextNotCp932EitherTemplate = u"。cp932 としてもバイト位置 %d が正しくありません";
inline constexpr std::u16string_view kTextControlTemplate =
    u"テキストのバイト位置 %d (先頭が 0) の制御文字 %s は使えません";
inline constexpr std::u16string_view kTextTooLongTemplate = u"テキストは %d 文字までです";
inline constexpr std::u16string_view kTextUnknownColourTemplate =
    u"テキストの \"%s\" は色ではありません。色は black, red, green, yellow, blue, magenta, cyan, white か "
    u"RRGGBB (各 2 桁は 00 か FF) で、{/} は元の色、{{ は { そのものです";
inline constexpr std::u16string_view kTextUnclosedBraceTemplate =
    u"テキストの \"%s\" に閉じる } がありません。{ そのものは {{ と書きます";
inline constexpr std::u16string_view kTextMissingTemplate = u"フォントにない文字があります: %s";
inline constexpr std::u16string_view kTextMissingBoxedTemplate = u"フォントにない文字を四角で表示しました: %s";
inline constexpr std::u16string_view kTextTooWideTemplate =
    u"テキストの幅は %d ドットで、画像の幅 %d ドットに収まりません。size=0x%d か小さいフォントを指定してください";
inline constexpr std::u16string_view kTextWordTooWideTemplate =
    u"テキストの \"%s\" の幅は %d ドットで、折り返しても画像の幅 %d ドットに収まりません。size=0x%d "
    u"か小さいフォントを指定してください";
inline constexpr std::u16string_view kTextTooTallTemplate =
    u"テキストの高さは %d ドットで、画像の高さ %d ドットに収まりません。小さいフォントを指定するか行を減らしてください";
inline constexpr std::u16string_view kTextNoFontFitsTemplate =
    u"テキストはどの内蔵フォントでも画像 %d x %d ドットに収まりません。いちばん小さいフォントでも %d x %d "
    u"ドットが必要です";
inline constexpr std::u16string_view kTextPictureTooLargeTemplate =
    u"テキストの画像 %d x %d ドットは大きすぎます。画像は %d ドットまでです";
inline constexpr std::u16string_view kTextNoFonts = u"使えるフォントがありません";
// A picture of the message ({img=PATH}): the markup as written, quoted, comes first.
inline constexpr std::u16string_view kTextPictureNoPathTemplate =
    u"テキストの \"%s\" に画像ファイルの名前がありません。画像は {img=ファイル名} と書きます";
inline constexpr std::u16string_view kTextPictureTooTallTemplate =
    u"テキストの \"%s\" の画像は高さ %d ドットで、行の高さ %d ドットに収まりません。大きいフォントか低い画像を"
    u"指定してください";
inline constexpr std::u16string_view kTextPictureNotReadTemplate =
    u"テキストの \"%s\" の画像は読み込まれていません。画像は img_zeltra_text で使えます";
inline constexpr std::u16string_view kTextNoPictureFileTemplate = u"テキストの \"%s\" のファイル \"%s\" がありません";
// The reason (the picture reader's message, or the limit below) follows.
inline constexpr std::u16string_view kTextBadPictureTemplate =
    u"テキストの \"%s\" の画像ファイル \"%s\" を使えません。%s";
inline constexpr std::u16string_view kTextPicturesTooLargeTemplate = u"テキストの画像は合わせて %d ドットまでです";
// The text program's parameters beside the table's (above).
inline constexpr std::u16string_view kTextNoTextParameter =
    u"パラメータ text も file もありません。text=テキスト か file=テキストファイル を指定してください";
inline constexpr std::u16string_view kTextBothParameters =
    u"パラメータ text と file は一緒に使えません。どちらか 1 つを指定してください";
// fallback=: the built-in sizes joined by ", ".
inline constexpr std::u16string_view kTextFallbackRuleTemplate =
    u"fallback はフォントファイルか内蔵フォントの大きさ (%s) をコンマで区切って並べたものです";
inline constexpr std::u16string_view kTextFallbackWithAuto =
    u"パラメータ fallback は font=auto と一緒に使えません。font= に大きさかフォントファイルを指定してください";
inline constexpr std::u16string_view kTextEncodingWithText =
    u"パラメータ encoding は file= のテキストファイルのものです。text= のテキストには使えません";
inline constexpr std::u16string_view kTextDescription =
    u"\tテキストを表示板の内蔵フォントか BDF, PCF, TrueType, OpenType フォントで描いたBMPに変換します。";
// The text program's own fonts (BDF, PCF, gzip) and the families they make. A BDF
// message names its line (from 1), a PCF message its table; the reason follows.
inline constexpr std::u16string_view kBdfLineTemplate = u"BDF フォントの %d 行目が正しくありません。%s";
inline constexpr std::u16string_view kPcfTableTemplate = u"PCF フォントの %s テーブルが正しくありません。%s";
inline constexpr std::u16string_view kPcfContentsTemplate = u"PCF フォントの目次が正しくありません。%s";
inline constexpr std::u16string_view kFontValueTemplate = u"%s の値が正しくありません";
inline constexpr std::u16string_view kFontMissingTemplate = u"%s がありません";
inline constexpr std::u16string_view kFontOutOfPlaceTemplate = u"ここに %s は置けません";
inline constexpr std::u16string_view kFontLimitTemplate = u"%s は %d までです";
inline constexpr std::u16string_view kFontCountTemplate = u"%s は %d ですが、実際は %d です";
inline constexpr std::u16string_view kFontShortRow = u"ビットマップの行が BBX の幅に足りません";
inline constexpr std::u16string_view kFontCutShort = u"ファイルが途中で終わっています";
inline constexpr std::u16string_view kFontRegistryTemplate =
    u"フォントの文字集合 \"%s\" には対応していません。使えるのは ISO10646, ISO8859-1～16, KOI8-R, KOI8-U, "
    u"ISO646.1991-IRV, JISX0201, JISX0208, JISX0212, KSC5601, GB2312, BIG5, TIS620 です";
inline constexpr std::u16string_view kFontTooLargeTemplate = u"フォントファイルが大きすぎます。%d バイトまでです";
inline constexpr std::u16string_view kFontGzip = u"gzip 圧縮されたフォントを展開できません";
inline constexpr std::u16string_view kFontFamilyRoleTemplate =
    u"%s のフォントが 2 つあります。1 つの大きさに使えるのは ISO 8859-1, JIS X 0201, JIS X 0208 (または ISO 10646) "
    u"のフォント各 1 つです";
inline constexpr std::u16string_view kFontFamilyMetricsTemplate =
    u"%s のフォントの高さ (FONT_ASCENT %d, FONT_DESCENT %d) が %s のフォントと違います";
// A family's members as its messages name them.
inline constexpr std::u16string_view kFontMainMemberName = u"JIS X 0208 (または ISO 10646)";
inline constexpr std::u16string_view kFontLatinMemberName = u"ISO 8859-1";
inline constexpr std::u16string_view kFontKanaMemberName = u"JIS X 0201";
// A font file of no format the program reads, and face= or dots= given for a format
// that has one face of one size.
inline constexpr std::u16string_view kFontNoFormat =
    u"フォントファイルではありません。読めるのは BDF, PCF (gzip 圧縮も), TrueType, OpenType (コレクション, WOFF, "
    u"WOFF2 も) のフォントです";
inline constexpr std::u16string_view kFontNoFaceChoice =
    u"BDF, PCF のフォントには face も dots も指定できません。どちらも TrueType, OpenType のフォントのためのものです";
// TrueType and OpenType fonts read through FreeType: the reason follows, FreeType's own
// (in English, with its error code) where FreeType found it.
inline constexpr std::u16string_view kFreeTypeTemplate = u"TrueType, OpenType フォントが正しくありません。%s";
inline constexpr std::u16string_view kFreeTypeErrorTemplate = u"FreeType: %s (エラー %d)";
inline constexpr std::u16string_view kFreeTypeGlyphTemplate = u"文字 %s の字形を読めません。%s";
inline constexpr std::u16string_view kFreeTypeGlyphLimitTemplate = u"文字 %s の%sは %d ドットまでです";
inline constexpr std::u16string_view kFreeTypeGlyphModeTemplate = u"文字 %s の字形が 1 ドット 1 ビットではありません";
inline constexpr std::u16string_view kFreeTypeLineLimitTemplate = u"行の%sは %d ドットまでです";
inline constexpr std::u16string_view kFreeTypeNoUnicode = u"Unicode の文字コード表 (cmap) がありません";
inline constexpr std::u16string_view kFreeTypeNoGlyphs = u"アウトラインも、ビットマップの大きさもありません";
// Names of a glyph's and a line's measures in the messages above.
inline constexpr std::u16string_view kFreeTypeAdvanceName = u"送り幅";
inline constexpr std::u16string_view kFreeTypeBitmapName = u"ビットマップの幅と高さ";
inline constexpr std::u16string_view kFreeTypeBearingName = u"原点からの位置";
inline constexpr std::u16string_view kFreeTypeAscentName = u"ベースラインから上の高さ";
inline constexpr std::u16string_view kFreeTypeDescentName = u"ベースラインから下の深さ";
// The face and the size asked for, where the font has no such: on their own, the file
// being no worse for it.
inline constexpr std::u16string_view kFreeTypeNoFaceTemplate =
    u"face=%d はありません。このフォントファイルのフェイスは %d 個 (face=0 から) です";
inline constexpr std::u16string_view kFreeTypeNeedsDots =
    u"アウトラインだけの TrueType, OpenType フォントです。dots= で大きさ (1 em のドット数) を指定してください";
inline constexpr std::u16string_view kFreeTypeNeedsDotsNamedTemplate =
    u"アウトラインだけの TrueType, OpenType フォントです。dots= で大きさ (1 em のドット数) "
    u"を指定してください。フォント名 "
    u"%s の大きさは dots=%d です";
inline constexpr std::u16string_view kFreeTypeNoStrikeTemplate =
    u"このビットマップフォントに dots=%d の大きさはありません。あるのは dots=%s です";
inline constexpr std::u16string_view kFreeTypeNoStrikeFitsTemplate =
    u"このビットマップフォントの大きさ (dots=%s) はどれも、行が画像の高さ %d ドットに収まりません";
// A BDF glyph's rows, counted where there are fewer than its BBX says.
inline constexpr std::u16string_view kBdfBitmapRowsName = u"BITMAP の行数";
// The page's own complaints of its fonts, which no file of a user's can cause (the
// bundle of the built-in fonts is made by the build; the page asks for a layout only
// once the fonts are there): in English, as the page's bindings' other such texts.
inline constexpr std::u16string_view kBuiltinFontsNotFonts = u"the built-in fonts' data are not fonts";
inline constexpr std::u16string_view kBuiltinFontsCutShort = u"the built-in fonts' data are cut short";
inline constexpr std::u16string_view kBuiltinFontsOtherFonts = u"the built-in fonts' data hold other fonts";
inline constexpr std::u16string_view kBuiltinFontsRunOn = u"the built-in fonts' data run on";
inline constexpr std::u16string_view kBuiltinFontsNotYet = u"the built-in fonts are not there yet";
inline constexpr std::u16string_view kNoFontFileLoaded = u"no font file loaded";

}  // namespace zeltra::messages
