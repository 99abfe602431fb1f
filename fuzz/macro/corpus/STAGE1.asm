***********************************************************************
* HARBOUR CYCLES - IMS STAGE 1: APPLICATIONS AND TRANSACTIONS         *
***********************************************************************
         APPLCTN PSB=CYSVCPSB,PGMTYPE=TP WORKSHOP SERVICE BOOKING
         TRANSACT CODE=CYSVC,PRTY=(7,10,2),PROCLIM=(20,5),             X
               SPA=(80,CORE),MSGTYPE=(SNGLSEG,RESPONSE,1)
         TRANSACT CODE=CYSVCUPD,PRTY=(5,10,2),PROCLIM=(10,5)
         APPLCTN PSB=CYINQPSB,PGMTYPE=(TP,,2) CUSTOMER INQUIRY
         TRANSACT CODE=CYINQ,PRTY=(9,12,2),                            X
               MSGTYPE=(MULTSEG,RESPONSE,1),SEGNO=20
         APPLCTN PSB=CYSTKPSB,PGMTYPE=BATCH NIGHTLY STOCK UPDATE
