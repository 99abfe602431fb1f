      *****************************************************************
      * LOGLOAN - A BATCH PROGRAM ON TWO LOGICAL DATABASES: CUSTLOG    *
      * (CUSTOMER, BORRLOAN = BORROW + LOANS, PAYMENT) AND LOANLOG     *
      * (LOANS, LOANCUST = THE VIRTUAL CUST + CUSTOMER). WALKS CUSTLOG *
      * WITH GN, RAISES A LOAN THROUGH ITS CONCATENATED SEGMENT, TRIES *
      * A LOAN THAT DOES NOT EXIST (IX), LENDS FROM THE LOAN'S SIDE,   *
      * AND DISPLAYS EACH STATUS, SEGMENT NAME AND I/O AREA.           *
      *****************************************************************
      * SPDX-License-Identifier: Apache-2.0
       IDENTIFICATION DIVISION.
       PROGRAM-ID. LOGLOAN.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  F-GU              PIC X(4) VALUE 'GU  '.
       01  F-GN              PIC X(4) VALUE 'GN  '.
       01  F-GHU             PIC X(4) VALUE 'GHU '.
       01  F-ISRT            PIC X(4) VALUE 'ISRT'.
       01  F-REPL            PIC X(4) VALUE 'REPL'.
       01  SSA-CUST-C001     PIC X(24) VALUE 'CUSTOMER(CUSTNO   =C001)'.
       01  SSA-CUST-C002     PIC X(24) VALUE 'CUSTOMER(CUSTNO   =C002)'.
       01  SSA-BORRLOAN      PIC X(9)  VALUE 'BORRLOAN '.
       01  SSA-LOAN-L002     PIC X(24) VALUE 'LOANS   (LOANNO   =L002)'.
       01  SSA-LOANCUST      PIC X(9)  VALUE 'LOANCUST '.
      * THE CONCATENATED SEGMENT: BORROW (LOANS' KEY, THE AMOUNT) AND
      * THEN LOANS ITSELF.
       01  BORRLOAN-SEG.
           05 BL-LOANNO      PIC X(4).
           05 BL-AMOUNT      PIC 9(6).
           05 BL-LOANS-NO    PIC X(4).
           05 BL-LOANS-WHAT  PIC X(8).
       01  LOANCUST-SEG.
           05 LC-CUSTNO      PIC X(4).
           05 LC-AMOUNT      PIC 9(6).
           05 LC-CUST-NO     PIC X(4).
           05 LC-CUST-NAME   PIC X(6).
       01  IO-AREA           PIC X(40).
       01  WALKED            PIC 9(2) VALUE 0.
       LINKAGE SECTION.
       01  CUST-PCB.
           05 CP-DBD         PIC X(8).
           05 CP-LEVEL       PIC XX.
           05 CP-STATUS      PIC XX.
           05 FILLER         PIC X(8).
           05 CP-SEGNAME     PIC X(8).
           05 FILLER         PIC X(8).
           05 CP-KEYFB       PIC X(12).
       01  LOAN-PCB.
           05 LP-DBD         PIC X(8).
           05 LP-LEVEL       PIC XX.
           05 LP-STATUS      PIC XX.
           05 FILLER         PIC X(8).
           05 LP-SEGNAME     PIC X(8).
           05 FILLER         PIC X(8).
           05 LP-KEYFB       PIC X(8).
       PROCEDURE DIVISION.
           ENTRY 'DLITCBL' USING CUST-PCB LOAN-PCB.
      * THE WHOLE OF CUSTLOG IN HIERARCHIC SEQUENCE.
           MOVE SPACES TO IO-AREA
           CALL 'CBLTDLI' USING F-GN CUST-PCB IO-AREA
           PERFORM UNTIL CP-STATUS NOT = '  ' AND CP-STATUS NOT = 'GA'
                     AND CP-STATUS NOT = 'GK'
               DISPLAY 'WALK ' CP-STATUS ' ' CP-SEGNAME ' ' IO-AREA
               ADD 1 TO WALKED
               MOVE SPACES TO IO-AREA
               CALL 'CBLTDLI' USING F-GN CUST-PCB IO-AREA
           END-PERFORM
           DISPLAY 'END ' CP-STATUS ' ' WALKED
      * A LARGER LOAN FOR ANN: THE INTERSECTION DATA CHANGES, LOANS
      * (REPLACE RULE L) STAYS AS IT IS.
           CALL 'CBLTDLI' USING F-GHU CUST-PCB BORRLOAN-SEG
                SSA-CUST-C001 SSA-BORRLOAN
           ADD 250 TO BL-AMOUNT
           MOVE 'CHANGED ' TO BL-LOANS-WHAT
           CALL 'CBLTDLI' USING F-REPL CUST-PCB BORRLOAN-SEG
           DISPLAY 'REPL ' CP-STATUS
           CALL 'CBLTDLI' USING F-GU CUST-PCB BORRLOAN-SEG
                SSA-CUST-C001 SSA-BORRLOAN
           DISPLAY 'NOW ' CP-STATUS ' ' BORRLOAN-SEG ' ' CP-KEYFB
      * A LOAN THAT IS NOT THERE, UNDER INSERT RULE P: IX.
           MOVE 'L009' TO BL-LOANNO BL-LOANS-NO
           MOVE 100 TO BL-AMOUNT
           MOVE 'BOAT    ' TO BL-LOANS-WHAT
           CALL 'CBLTDLI' USING F-ISRT CUST-PCB BORRLOAN-SEG
                SSA-CUST-C002 SSA-BORRLOAN
           DISPLAY 'ISRT ' CP-STATUS
      * FROM THE LOAN'S SIDE: BOB BORROWS ON L002.
           MOVE 'C002' TO LC-CUSTNO LC-CUST-NO
           MOVE 300 TO LC-AMOUNT
           MOVE 'Bob   ' TO LC-CUST-NAME
           CALL 'CBLTDLI' USING F-ISRT LOAN-PCB LOANCUST-SEG
                SSA-LOAN-L002 SSA-LOANCUST
           DISPLAY 'LEND ' LP-STATUS
           CALL 'CBLTDLI' USING F-GU CUST-PCB BORRLOAN-SEG
                SSA-CUST-C002 SSA-BORRLOAN
           DISPLAY 'BOB ' CP-STATUS ' ' BORRLOAN-SEG
           GOBACK.
