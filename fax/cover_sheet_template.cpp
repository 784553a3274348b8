// The fixed PostScript of the fax cover page.
#include "fax/cover_sheet_template.h"

namespace plugin {

// Everything the page draws is named in /OMLFaxCoverSheetDetails, so the layout can be read (and
// changed) in one place: the labels with their positions and sizes, the date format and the
// offsets of its fields, where each parameter is printed, the page and its margins. A label or
// position without /FontName or /FontSize takes the defaults at the end of the dictionary, found
// further down the dictionary stack.
//
// The notes are set in Times-Roman re-encoded to ISO Latin-1 like Helvetica, since every text on
// the page arrives in that encoding.
const std::string_view kFaxCoverSheetTemplate = R"PS(     /OMLFaxCoverSheetDetails <<
       /FaxLabel            << /String (Fax Cover Sheet) /X 77 /Y 700 /FontSize 24 >>
       /RecipientLabel      << /String (To:) /X 77 /Y 650 /FontSize 16 >>
       /RecipientNameLabel  << /String (Name:) /X 77 /Y 630 >>
       /SenderLabel         << /String (From:) /X 77 /Y 510 /FontSize 16 >>
       /SenderNameLabel     << /String (Name:) /X 77 /Y 490 >>
       /SenderCompanyLabel  << /String (Organization:) /X 77 /Y 470 >>
       /SenderPhoneLabel    << /String (Voice:) /X 77 /Y 450 >>
       /SenderFaxLabel      << /String (Fax:) /X 77 /Y 430 >>
       /SenderEmailLabel    << /String (E-Mail:) /X 77 /Y 410 >>
       /FaxDateLabel        << /String (Date:) /X 77 /Y 350 >>
       /NoteLabel           << /String (Note:) /X 77 /Y 290 /FontSize 16 >>
       /DateTimeFormat      (00/00/0000 00:00 AM)
       /24HourClock         false
       /MonthOffset         0
       /MonthDayOffset      3
       /YearOffset          6
       /HourOffset          11
       /MinuteOffset        14
       /MeridianOffset      17
       /AnteMeridian        (AM)
       /PostMeridian        (PM)
       /RecipientNamePos    << /X 221 /Y 630 >>
       /SenderNamePos       << /X 221 /Y 490 >>
       /SenderCompanyPos    << /X 221 /Y 470 >>
       /SenderPhonePos      << /X 221 /Y 450 >>
       /SenderFaxPos        << /X 221 /Y 430 >>
       /SenderEmailPos      << /X 221 /Y 410 >>
       /FaxDatePos          << /X 221 /Y 350 >>
       /CoverNotePos        << /X 77 /Y 270 /FontName /Times-Roman-ISOLatin1 >>
       /PageWidth           612
       /PageHeight          792
       /LeftMargin          72
       /TopMargin           72
       /BottomMargin        72
       /RightMargin         72
       /FontName            /Helvetica-ISOLatin1
       /FontSize            14
       /Digits              (0123456789ABCDEF)
       /FrameWidth          468
     >> def

% Whatever the page does is undone at its end: the saved VM, and the depths of the dictionary
% and operand stacks to return to.
/pgsave save def
/dictcount countdictstack def
count /opcount exch def

0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash newpath
/languagelevel where { pop languagelevel 1 ne { false setoverprint false setstrokeadjust } if } if

% The page's fonts with ISO Latin-1 encoding, except that code 45 is the hyphen the text means
% rather than the minus sign the standard vector has there.
[ /Helvetica /Helvetica-ISOLatin1 /Times-Roman /Times-Roman-ISOLatin1 ] aload pop
2 {
  exch findfont dup length dict begin
    { 1 index /FID ne { def } { pop pop } ifelse } forall
    /Encoding ISOLatin1Encoding 256 array copy dup 45 /hyphen put def
    currentdict
  end
  definefont pop
} repeat

% string code -> string, with every byte set to code
/strfill {
  1 index length 1 sub 0 exch 1 exch { 2 index exch 2 index put } for pop
} bind def

% digit -> its character code
/Digit { Digits exch get } bind def

% integer -> how many decimal digits it has (at least 1)
/IntegerLength {
  abs 1 exch { dup 10 lt { pop exit } if 10 idiv exch 1 add exch } loop
} bind def

% integer -> its decimal digits (of its absolute value)
/IntToStr {
  abs dup IntegerLength string
  dup length 1 sub -1 0 {
    2 index 10 mod Digit
    2 index 3 1 roll put
    exch 10 idiv exch
  } for
  exch pop
} bind def

% integer width -> its digits, zero-padded on the left to width characters
/FormatInteger {
  exch IntToStr exch
  1 index length 1 index ge {
    pop
  } {
    string 48 strfill
    dup dup length 3 index length sub 4 -1 roll putinterval
  } ifelse
} bind def

% Defines DateTime: DateTimeFormat with Month, MonthDay, Year, Hour and Minute written in at their
% offsets, the hour on the 12-hour clock with its meridian unless 24HourClock is true.
/FormatDateTime {
  /DateTime DateTimeFormat length string def
  DateTime 0 DateTimeFormat putinterval
  DateTime MonthOffset Month 2 FormatInteger putinterval
  DateTime MonthDayOffset MonthDay 2 FormatInteger putinterval
  DateTime YearOffset Year 4 FormatInteger putinterval
  24HourClock {
    DateTime HourOffset Hour 2 FormatInteger putinterval
    /DateTime DateTime 0 MeridianOffset 1 sub getinterval def
  } {
    DateTime MeridianOffset Hour 12 lt { AnteMeridian } { PostMeridian } ifelse putinterval
    DateTime HourOffset
      Hour dup 12 gt { 12 sub } if dup 0 eq { pop 12 } if
      2 FormatInteger putinterval
  } ifelse
  DateTime MinuteOffset Minute 2 FormatInteger putinterval
} bind def

% x y width height -> drawing limited to that rectangle until EndClip
/BeginClip { gsave rectclip } bind def
/EndClip { grestore } bind def

% label -> its String shown at its X and Y
/PrintString {
  begin FontName findfont FontSize scalefont setfont X Y moveto String show end
} bind def

% string position -> the string shown at the position
/PrintString2 {
  begin FontName findfont FontSize scalefont setfont X Y moveto show end
} bind def

% [strings] position -> the first string at the position, each next one 20 units lower
/PrintStringList {
  begin
    FontName findfont FontSize scalefont setfont
    Y exch { X 2 index moveto show 20 sub } forall pop
  end
} bind def

% number position -> its decimal digits shown at the position
/PrintNumber { exch IntToStr exch PrintString2 } bind def

% x1 y1 x2 y2 -> a double line, the second 2 units below the first
/PrintLine {
  gsave
  0 setlinewidth
  4 copy moveto lineto stroke
  2 sub 3 -1 roll 2 sub 3 1 roll
  moveto lineto stroke
  grestore
} bind def

% x y width height rows -> a frame hanging down from (x, y): lines between its rows, a line
% dividing the labels from the values 144 units right of x, and a border
/PrintFrame {
  gsave
  5 dict begin
    /Rows exch def /Height exch def /Width exch def /Top exch def /Left exch def
    1 setlinewidth
    1 1 Rows 1 sub {
      Height mul Rows div Top exch sub Left exch moveto Width 0 rlineto stroke
    } for
    Left 144 add Top moveto 0 Height neg rlineto stroke
    2 setlinewidth
    Left Top Height sub Width Height rectstroke
  end
  grestore
} bind def

OMLFaxCoverSheetDetails begin
OMLFaxCoverSheetParameters begin

LeftMargin 695 LeftMargin FrameWidth add 695 PrintLine
LeftMargin 645 FrameWidth 100 5 PrintFrame
LeftMargin 505 FrameWidth 100 5 PrintFrame
LeftMargin 365 FrameWidth 20 1 PrintFrame

FaxLabel PrintString
RecipientLabel PrintString
RecipientNameLabel PrintString
SenderLabel PrintString
SenderNameLabel PrintString
SenderCompanyLabel PrintString
SenderPhoneLabel PrintString
SenderFaxLabel PrintString
SenderEmailLabel PrintString
FaxDateLabel PrintString
NoteLabel PrintString

FormatDateTime

LeftMargin BottomMargin
PageWidth LeftMargin sub RightMargin sub
PageHeight TopMargin sub BottomMargin sub
BeginClip
/RecipientName where { pop RecipientName RecipientNamePos PrintStringList } if
/SenderName where { pop SenderName SenderNamePos PrintString2 } if
/SenderCompany where { pop SenderCompany SenderCompanyPos PrintString2 } if
/SenderPhone where { pop SenderPhone SenderPhonePos PrintString2 } if
/SenderFax where { pop SenderFax SenderFaxPos PrintString2 } if
/SenderEmail where { pop SenderEmail SenderEmailPos PrintString2 } if
/DateTime where { pop DateTime FaxDatePos PrintString2 } if
/CoverNote where { pop CoverNote CoverNotePos PrintStringList } if
EndClip

showpage

% Back to the state before the page; the last end closes the dictionary the parameters were
% defined in, so the document goes on with its own dictionary stack.
count opcount sub { pop } repeat
countdictstack dictcount sub { end } repeat
pgsave restore
end
%%PageTrailer
%% End Fax Cover Sheet Template
)PS";

}  // namespace plugin
