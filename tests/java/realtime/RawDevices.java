import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.concurrent.Semaphore;
import java.util.concurrent.TimeUnit;
import javax.realtime.AsyncEvent;
import javax.realtime.AsyncEventHandler;
import javax.realtime.PhysicalMemoryManager;
import javax.realtime.PhysicalMemoryTypeFilter;
import javax.realtime.RawMemoryAccess;
import javax.realtime.RawMemoryFloatAccess;
import javax.realtime.device.RawByte;
import javax.realtime.device.RawDouble;
import javax.realtime.device.RawFloat;
import javax.realtime.device.RawInt;
import javax.realtime.device.RawLong;
import javax.realtime.device.RawMemoryFactory;
import javax.realtime.device.RawMemoryRegion;
import javax.realtime.device.RawShort;

/*
 * The device accessors over the ranges the test maps (-XX:RawMemoryRange=): 64 KB of anonymous
 * memory at ANON and 4 KB of /dev/zero shared at DEVICE. Strided round trips of every type seen
 * through RawMemoryAccess too, refusals by the factory, the accessors and their natives; I/O
 * space, whose every access fails; memory type filters and insertion and removal events.
 */
public class RawDevices {
    static final long ANON = 0x7e0000000000L;
    static final long DEVICE = 0x7e0000100000L;

    interface Access {
        Object run() throws Exception;
    }

    static String outcome(Access a) {
        try {
            Object result = a.run();
            return result == null ? "ok" : "ok " + result;
        } catch (InvocationTargetException e) {
            return "native: " + e.getCause().getClass().getSimpleName();
        } catch (Throwable e) {
            return e.getClass().getSimpleName()
                    + (e instanceof java.io.IOError ? " " + e.getMessage() : "");
        }
    }

    static void check(String what, Object got, Object want) {
        System.out.println((got.equals(want) ? "ok   " : "FAIL ") + what
                + (got.equals(want) ? "" : ": " + got + " != " + want));
    }

    static void table(Object[][] rows) {
        for (Object[] row : rows) {
            check((String) row[0], outcome((Access) row[1]), row[2]);
        }
    }

    static Method nativeOf(String cls, String name, Class<?>... types) throws Exception {
        Method m = Class.forName("javax.realtime.device." + cls).getDeclaredMethod(name, types);
        m.setAccessible(true);
        return m;
    }

    /* Four elements two apart of each type; each lands where RawMemoryAccess reads it. */
    static void roundTrips() throws Exception {
        RawMemoryFactory f = RawMemoryFactory.getDefaultFactory();
        RawMemoryRegion mm = RawMemoryFactory.MEMORY_MAPPED_REGION;
        RawMemoryFloatAccess plain = new RawMemoryFloatAccess(null, ANON, 65536);
        RawByte b = f.createRawByte(mm, ANON + 1, 4, 2);
        RawShort s = f.createRawShort(mm, ANON + 0x100, 4, 2);
        RawInt i = f.createRawInt(mm, ANON + 0x201, 4, 2);
        RawLong l = f.createRawLong(mm, ANON + 0x300, 4, 2);
        RawFloat fl = f.createRawFloat(mm, ANON + 0x400, 4, 2);
        RawDouble d = f.createRawDouble(mm, DEVICE + 4096 - 56, 4, 2);
        for (int k = 0; k < 4; k++) {
            b.setByte(k, (byte) (0x80 + k));
            s.setShort(k, (short) (0x8000 + k));
            i.setInt(k, 0x80000000 + k);
            l.setLong(k, 0x8000000000000000L + k);
            fl.setFloat(k, -k - 0.5f);
            d.setDouble(k, -k - 0.25);
        }
        for (int k = 0; k < 4; k++) {
            check("byte " + k, b.getByte(k), plain.getByte(1 + 2 * k));
            check("short " + k, s.getShort(k), plain.getShort(0x100 + 4 * k));
            check("int " + k, i.getInt(k), plain.getInt(0x201 + 8 * k));
            check("long " + k, l.getLong(k), plain.getLong(0x300 + 16 * k));
            check("float " + k, fl.getFloat(k), plain.getFloat(0x400 + 8 * k));
            check("double " + k, d.getDouble(k), -k - 0.25);
        }
        check("values", "" + b.getByte(3) + " " + s.getShort(0) + " " + i.getInt(1) + " "
                + l.getLong(2), "-125 -32768 -2147483647 -9223372036854775806");
        b.setByte((byte) 7);
        check("first element", b.getByte(), (byte) 7);
        check("accessor", l.getAddress() + " " + l.getSize() + " " + l.getStride(),
                (ANON + 0x300) + " 4 2");
    }

    static void refusals() throws Exception {
        final RawMemoryFactory f = RawMemoryFactory.getDefaultFactory();
        final RawMemoryRegion mm = RawMemoryFactory.MEMORY_MAPPED_REGION;
        final RawInt ints = f.createRawInt(mm, DEVICE + 4096 - 16, 2, 2);
        final Method intGet = nativeOf("MemoryMappedRawInt", "get", long.class);
        final Method longSet = nativeOf("MemoryMappedRawLong", "set", long.class, long.class);
        final Method map = nativeOf("MemoryMappedRegionFactory", "map", long.class, int.class);
        table(new Object[][] {
            {"last element ends at the range's end", new Access() {
                public Object run() throws Exception {
                    ints.setInt(1, 5);
                    return ints.getInt(1);
                }
            }, "ok 5"},
            {"offset = count", new Access() {
                public Object run() throws Exception {
                    return ints.getInt(2);
                }
            }, "OffsetOutOfBoundsException"},
            {"offset -1", new Access() {
                public Object run() throws Exception {
                    ints.setInt(-1, 0);
                    return null;
                }
            }, "OffsetOutOfBoundsException"},
            {"straddling the end", new Access() {
                public Object run() throws Exception {
                    return f.createRawInt(mm, DEVICE + 4096 - 11, 2, 2);
                }
            }, "SizeOutOfBoundsException"},
            {"outside", new Access() {
                public Object run() throws Exception {
                    return f.createRawLong(mm, DEVICE + 4096, 1, 1);
                }
            }, "OffsetOutOfBoundsException"},
            {"NULL", new Access() {
                public Object run() throws Exception {
                    return f.createRawByte(mm, 0, 1, 1);
                }
            }, "OffsetOutOfBoundsException"},
            {"count 0", new Access() {
                public Object run() throws Exception {
                    return f.createRawByte(mm, ANON, 0, 1);
                }
            }, "IllegalArgumentException"},
            {"span beyond 2 GB", new Access() {
                public Object run() throws Exception {
                    return f.createRawDouble(mm, ANON, 1 << 20, 1 << 10);
                }
            }, "SizeOutOfBoundsException"},
            {"another region", new Access() {
                public Object run() throws Exception {
                    return f.createRawByte(RawMemoryRegion.get("IO_PORT_MAPPED"), 0x60, 1, 1);
                }
            }, "IllegalArgumentException"},
            {"native get outside", new Access() {
                public Object run() throws Exception {
                    return intGet.invoke(ints, DEVICE + 4094);
                }
            }, "native: OffsetOutOfBoundsException"},
            {"native set at NULL", new Access() {
                public Object run() throws Exception {
                    return longSet.invoke(f.createRawLong(mm, ANON, 1, 1), 0L, 1L);
                }
            }, "native: OffsetOutOfBoundsException"},
            {"native map inside", new Access() {
                public Object run() throws Exception {
                    return map.invoke(null, DEVICE, 4096).equals(DEVICE);
                }
            }, "ok true"},
            {"native map one byte more", new Access() {
                public Object run() throws Exception {
                    return map.invoke(null, DEVICE, 4097);
                }
            }, "ok 0"},
        });
    }

    /* I/O space: made, but every access fails; no float access, no mapping elsewhere. */
    static void ioPorts() throws Exception {
        final RawMemoryAccess io = new RawMemoryAccess(PhysicalMemoryManager.IO_PAGE, 0x60, 8);
        final RawMemoryAccess anon = new RawMemoryAccess(null, ANON, 4096);
        table(new Object[][] {
            {"getByte", new Access() {
                public Object run() throws Exception {
                    return io.getByte(0);
                }
            }, "IOError TARVOSA_NATIVE_MEMORY_IOPORT_GET_UINT8 failed"},
            {"getShort", new Access() {
                public Object run() throws Exception {
                    return io.getShort(0);
                }
            }, "IOError TARVOSA_NATIVE_MEMORY_IOPORT_GET_UINT16 failed"},
            {"getInt", new Access() {
                public Object run() throws Exception {
                    return io.getInt(4);
                }
            }, "IOError TARVOSA_NATIVE_MEMORY_IOPORT_GET_UINT32 failed"},
            {"getLongs", new Access() {
                public Object run() throws Exception {
                    io.getLongs(0, new long[1], 0, 1);
                    return null;
                }
            }, "IOError TARVOSA_NATIVE_MEMORY_IOPORT_GET_UINT32 failed"},
            {"setBytes", new Access() {
                public Object run() throws Exception {
                    io.setBytes(0, new byte[2], 0, 2);
                    return null;
                }
            }, "IOError TARVOSA_NATIVE_MEMORY_IOPORT_PUT_UINT8 failed"},
            {"setShort", new Access() {
                public Object run() throws Exception {
                    io.setShort(2, (short) 1);
                    return null;
                }
            }, "IOError TARVOSA_NATIVE_MEMORY_IOPORT_PUT_UINT16 failed"},
            {"setInt", new Access() {
                public Object run() throws Exception {
                    io.setInt(0, 1);
                    return null;
                }
            }, "IOError TARVOSA_NATIVE_MEMORY_IOPORT_PUT_UINT32 failed"},
            {"setLong", new Access() {
                public Object run() throws Exception {
                    io.setLong(0, 1);
                    return null;
                }
            }, "IOError TARVOSA_NATIVE_MEMORY_IOPORT_PUT_UINT32 failed"},
            {"offset past the ports", new Access() {
                public Object run() throws Exception {
                    return io.getByte(8);
                }
            }, "OffsetOutOfBoundsException"},
            {"float access", new Access() {
                public Object run() throws Exception {
                    return new RawMemoryFloatAccess(PhysicalMemoryManager.IO_PAGE, 0x60, 8);
                }
            }, "UnsupportedPhysicalMemoryException"},
            {"mapping elsewhere", new Access() {
                public Object run() throws Exception {
                    return anon.map(ANON + 4096, 16);
                }
            }, "UnsupportedOperationException"},
            {"mapping at its own address", new Access() {
                public Object run() throws Exception {
                    return anon.map(ANON, 16) == ANON;
                }
            }, "ok true"},
        });
    }

    /* Memory of the type lies in the device range's second half; it can be removed. */
    static class HalfFilter implements PhysicalMemoryTypeFilter {
        static final long START = DEVICE + 2048;
        boolean present = true;
        AsyncEvent inserted;
        AsyncEvent removed;
        String initialized = "";

        public boolean contains(long base, long size) {
            return base >= START && base + size <= DEVICE + 4096;
        }

        public long find(long base, long size) {
            long at = Math.max(base, START);
            return contains(at, size) ? at : -1;
        }

        public int getVMAttributes() {
            return 0;
        }

        public int getVMFlags() {
            return 0;
        }

        public void initialize(long base, long vBase, long size) {
            initialized += Long.toHexString(base) + "/" + size + " ";
        }

        public boolean isPresent(long base, long size) {
            return present;
        }

        public boolean isRemovable() {
            return true;
        }

        public void onInsertion(long base, long size, AsyncEvent ae) {
            inserted = ae;
        }

        public void onRemoval(long base, long size, AsyncEvent ae) {
            removed = ae;
        }

        public boolean unregisterInsertionEvent(long base, long size, AsyncEvent ae) {
            boolean had = inserted == ae;
            inserted = had ? null : inserted;
            return had;
        }

        public boolean unregisterRemovalEvent(long base, long size, AsyncEvent ae) {
            boolean had = removed == ae;
            removed = had ? null : removed;
            return had;
        }

        public long vFind(long base, long size) {
            return find(base, size);
        }
    }

    static void filters() throws Exception {
        final String type = "HALF";
        final HalfFilter filter = new HalfFilter();
        final AsyncEvent event = new AsyncEvent();
        final Semaphore handled = new Semaphore(0);
        event.addHandler(new AsyncEventHandler() {
            public void handleAsyncEvent() {
                handled.release();
            }
        });
        PhysicalMemoryManager.registerFilter(type, filter);
        table(new Object[][] {
            {"registered twice", new Access() {
                public Object run() throws Exception {
                    PhysicalMemoryManager.registerFilter(type, new HalfFilter());
                    return null;
                }
            }, "DuplicateFilterException"},
            {"the system's own type", new Access() {
                public Object run() throws Exception {
                    PhysicalMemoryManager.registerFilter(PhysicalMemoryManager.SHARED, filter);
                    return null;
                }
            }, "DuplicateFilterException"},
            {"null filter", new Access() {
                public Object run() throws Exception {
                    PhysicalMemoryManager.registerFilter("OTHER", null);
                    return null;
                }
            }, "IllegalArgumentException"},
            {"found where the filter says", new Access() {
                public Object run() throws Exception {
                    return new RawMemoryAccess(type, 64).getMappedAddress() == HalfFilter.START;
                }
            }, "ok true"},
            {"with another type", new Access() {
                public Object run() throws Exception {
                    Object[] both = {type, PhysicalMemoryManager.SHARED};
                    return new RawMemoryAccess(both, HalfFilter.START + 8, 8).getByte(0);
                }
            }, "ok 0"},
            {"base not of the type", new Access() {
                public Object run() throws Exception {
                    return new RawMemoryAccess(type, DEVICE, 8);
                }
            }, "MemoryTypeConflictException"},
            {"larger than the type's memory", new Access() {
                public Object run() throws Exception {
                    return new RawMemoryAccess(type, 4096);
                }
            }, "SizeOutOfBoundsException"},
            {"removable", new Access() {
                public Object run() throws Exception {
                    return PhysicalMemoryManager.isRemovable(HalfFilter.START, 16) + " "
                            + PhysicalMemoryManager.isRemovable(ANON, 16);
                }
            }, "ok true false"},
            {"outside every range", new Access() {
                public Object run() throws Exception {
                    return PhysicalMemoryManager.isRemovable(DEVICE + 8192, 16);
                }
            }, "IllegalArgumentException"},
            {"insertion over removable memory", new Access() {
                public Object run() throws Exception {
                    PhysicalMemoryManager.onInsertion(HalfFilter.START, 16, event);
                    PhysicalMemoryManager.onRemoval(HalfFilter.START, 16, event);
                    return (filter.inserted == event) + " " + (filter.removed == event);
                }
            }, "ok true true"},
            {"insertion over fixed memory", new Access() {
                public Object run() throws Exception {
                    PhysicalMemoryManager.onInsertion(ANON, 16, event);
                    return null;
                }
            }, "IllegalArgumentException"},
            {"removal of a null event", new Access() {
                public Object run() throws Exception {
                    PhysicalMemoryManager.onRemoval(HalfFilter.START, 16, null);
                    return null;
                }
            }, "IllegalArgumentException"},
            {"removed, the event fired", new Access() {
                public Object run() throws Exception {
                    filter.present = false;
                    filter.removed.fire();
                    return handled.tryAcquire(30, TimeUnit.SECONDS) + " "
                            + PhysicalMemoryManager.isRemoved(HalfFilter.START, 16);
                }
            }, "ok true true"},
            {"unregistered once", new Access() {
                public Object run() throws Exception {
                    return PhysicalMemoryManager.unregisterRemovalEvent(0, 1, event) + " "
                            + PhysicalMemoryManager.unregisterRemovalEvent(0, 1, event) + " "
                            + PhysicalMemoryManager.unregisterInsertionEvent(0, 1, event);
                }
            }, "ok true false true"},
            {"removed filter", new Access() {
                public Object run() throws Exception {
                    PhysicalMemoryManager.removeFilter(type);
                    return new RawMemoryAccess(type, 64);
                }
            }, "UnsupportedPhysicalMemoryException"},
        });
        check("filter readied", filter.initialized.trim(),
                "7e0000100800/64 7e0000100808/8");
    }

    public static void main(String[] args) throws Exception {
        roundTrips();
        refusals();
        ioPorts();
        filters();
    }
}
