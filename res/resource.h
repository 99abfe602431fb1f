// resource.h - the identifiers of the plug-in's commands, resources, strings and controls.
#pragma once

// Commands (and their prompt strings).
inline constexpr unsigned ID_IMS_CONFIGURATION = 33950;
inline constexpr unsigned ID_IMS_DATABASE_UTILITY = 33951;
inline constexpr unsigned ID_IMS_REMOTE_TEST = 33952;
inline constexpr unsigned ID_IMS_TRACE_PRINT = 33957;
inline constexpr unsigned ID_IMS_ADD_NEW = 33958;
inline constexpr unsigned ID_IMS_PROPERTIES = 33959;
inline constexpr unsigned ID_IMS_DELETE = 33960;
inline constexpr unsigned ID_IMS_REORGANIZE = 33961;
inline constexpr unsigned ID_IMS_SHOW_DETAILS = 33962;
inline constexpr unsigned ID_IMS_COPY_ENTRY = 33963;
inline constexpr unsigned ID_IMS_DBD_MAP = 33964;
inline constexpr unsigned ID_IMS_VERIFY_PSB = 33965;
inline constexpr unsigned ID_IMS_ZERO_LOAD = 33966;
inline constexpr unsigned ID_IMS_NEXT_PANE = 33967;
inline constexpr unsigned ID_IMS_ROOT_PROPERTIES = 33968;
inline constexpr unsigned ID_IMS_EDIT_OBJECT = 33969;
inline constexpr unsigned ID_IMS_IMPORT_STAGE1 = 33970;
inline constexpr unsigned ID_PLACEHOLDER_INSERT = 57213;

// Resources.
inline constexpr unsigned IDR_IMS_ACCELERATORS = 600;   // accelerators; also bitmap 600
inline constexpr unsigned IDB_IMS_IMAGES = 600;
inline constexpr unsigned IDS_CMDLINE_HELP = 603;
inline constexpr unsigned IDS_NO_VIEW = 604;
inline constexpr unsigned IDS_NO_IMS = 605;
inline constexpr unsigned IDS_NO_NEW_DOCUMENT = 606;
inline constexpr unsigned IDS_BUILDING = 611;
inline constexpr unsigned IDR_IMS_TOOLS_MENU = 611;
inline constexpr unsigned IDR_MENU_ITEM_DBD = 621;
inline constexpr unsigned IDR_MENU_ITEM_MFS = 622;
inline constexpr unsigned IDR_MENU_ITEM_REST = 623;
inline constexpr unsigned IDR_MENU_NOITEM_GENS = 624;
inline constexpr unsigned IDR_MENU_NOITEM_REST = 625;
inline constexpr unsigned IDR_MENU_ITEM_PRINTER = 626;
inline constexpr unsigned IDR_MENU_ITEM_PSB = 631;
inline constexpr unsigned IDR_TREE_MENU = 636;
inline constexpr unsigned IDR_DETAILS_MENU = 647;
inline constexpr unsigned IDD_STAGE1_EXTRACT = 650;
inline constexpr unsigned IDD_STAGE1_IMPORT = 651;
inline constexpr unsigned IDS_SHEET_STAGE1 = 652;
inline constexpr unsigned IDS_STAGE1_NAME_REQUIRED = 653;
inline constexpr unsigned IDS_TRANS_NAME_REQUIRED = 654;
inline constexpr unsigned IDS_FILE_NOT_FOUND = 655;
inline constexpr unsigned IDS_REPLACE_FILE = 656;
inline constexpr unsigned IDS_EXTRACT_DONE = 657;
inline constexpr unsigned IDS_EXTRACT_ERRORS = 658;
inline constexpr unsigned IDS_IMPORT_DONE = 659;
inline constexpr unsigned IDS_IMPORT_ERRORS = 660;
inline constexpr unsigned IDS_NAME_TOO_LONG = 665;
inline constexpr unsigned IDS_STAGE1_RUNTIME_MISSING = 666;
inline constexpr unsigned IDR_IMS_LOCATION = 661;       // the document string
inline constexpr unsigned IDS_LOCATION_TITLE = 662;
inline constexpr unsigned IDS_NOT_GENNED = 664;
inline constexpr unsigned IDS_IMS_PROPERTIES = 667;
inline constexpr unsigned IDS_EDIT_PCB = 668;
inline constexpr unsigned IDS_EDIT_DBD = 669;
inline constexpr unsigned IDS_GEN_DATE = 670;
inline constexpr unsigned IDS_NOT_SAVED_READ_ONLY = 671;
inline constexpr unsigned IDS_NOT_SAVED_REFUSED = 672;
inline constexpr unsigned IDS_NOT_SAVED_OPEN_FAILED = 673;
inline constexpr unsigned IDS_RUNTIME_UNAVAILABLE = 674;
inline constexpr unsigned IDS_LOCATION_SEMICOLON = 695;

// Dialog templates and their controls.
inline constexpr unsigned IDD_DBD_DETAILS_DLG = 619;
inline constexpr unsigned IDD_PSB_DETAILS_DLG = 620;
inline constexpr unsigned IDD_DBD_MAP = 627;
inline constexpr unsigned IDD_TRACE_PRINT = 634;
inline constexpr unsigned IDD_FILE_DETAILS = 663;
inline constexpr unsigned IDD_DBD_DETAILS_PAGE = 665;
inline constexpr unsigned IDD_PSB_DETAILS_PAGE = 666;
inline constexpr unsigned IDC_DBD_DETAILS_DLG_LIST = 14950;
inline constexpr unsigned IDC_PSB_DETAILS_DLG_LIST = 14951;
inline constexpr unsigned IDC_MAP_WIDTH = 14952;
inline constexpr unsigned IDC_MAP_HORZ_SPACES = 14953;
inline constexpr unsigned IDC_MAP_VERT_SPACES = 14954;
inline constexpr unsigned IDC_MAP_EJECT = 14955;
inline constexpr unsigned IDC_MAP_TOP_BLANKS = 14956;
inline constexpr unsigned IDC_MAP_DATABASE = 14957;
inline constexpr unsigned IDC_TRACE_INPUT = 14958;
inline constexpr unsigned IDC_TRACE_BROWSE = 14959;
inline constexpr unsigned IDC_TRACE_WIDTH = 14960;
inline constexpr unsigned IDC_TRACE_LENGTH = 14961;
inline constexpr unsigned IDC_TRACE_EJECT = 14962;
inline constexpr unsigned IDC_TRACE_TOP_BLANKS = 14963;
inline constexpr unsigned IDC_FILE_NAME = 14980;
inline constexpr unsigned IDC_FILE_GENERATED = 14981;
inline constexpr unsigned IDC_FILE_LOCATION = 14982;
inline constexpr unsigned IDC_DBD_DETAILS_LIST = 14983;
inline constexpr unsigned IDC_PSB_DETAILS_LIST = 14984;
inline constexpr unsigned IDD_IMS_LTERM_PAGE = 615;
inline constexpr unsigned IDD_IMS_DATABASE_PAGE = 617;
inline constexpr unsigned IDC_DB_DATA_COMPRESSION = 14965;
inline constexpr unsigned IDC_DB_LARGE_FORMAT = 14966;
inline constexpr unsigned IDC_DB_ROUTINE_SPIN = 14967;
inline constexpr unsigned IDC_LTERM_MODEL = 14968;
inline constexpr unsigned IDC_LTERM_NAME = 14985;
inline constexpr unsigned IDC_DB_KEY_COMPRESSION = 14986;
inline constexpr unsigned IDC_DB_ROUTINE_NUMBER = 14990;
inline constexpr unsigned IDC_DB_DBD_NAME = 14991;
inline constexpr unsigned IDC_DB_TYPE = 14992;

// Child windows.
inline constexpr unsigned IDC_IMS_TREE = 638;
inline constexpr unsigned IDC_IMS_LIST = 637;

// Controls of the stage 1 extract (650) and import (651) pages.
inline constexpr unsigned IDC_STAGE1_FILE = 14969;
inline constexpr unsigned IDC_STAGE1_BROWSE = 14970;
inline constexpr unsigned IDC_EXTRACT_TRANS_FILE = 14971;
inline constexpr unsigned IDC_EXTRACT_TRANS_BROWSE = 14972;
inline constexpr unsigned IDC_EXTRACT = 14973;
inline constexpr unsigned IDC_IMPORT_TRANS_FILE = 14974;
inline constexpr unsigned IDC_IMPORT_TRANS_BROWSE = 14975;
inline constexpr unsigned IDC_ADD_ONLY = 14976;
inline constexpr unsigned IDC_ADD_AND_REPLACE = 14977;
inline constexpr unsigned IDC_DELETE_EXISTING = 14978;
inline constexpr unsigned IDC_IMPORT = 14979;
