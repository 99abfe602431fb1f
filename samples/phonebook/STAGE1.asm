***********************************************************************
* PHONE BOOK - IMS STAGE 1: THE APPLICATION AND ITS TRANSACTION       *
***********************************************************************
* SPDX-License-Identifier: Apache-2.0
         APPLCTN PSB=PHONEPSB,PGMTYPE=TP
         TRANSACT CODE=PHONE,PRTY=(7,10,2),PROCLIM=(20,5)
         TRANSACT CODE=PHONEC,SPA=(80),PRTY=(7,10,2),PROCLIM=(20,5)
